#pragma once

#include <QLineEdit>

// A PIN input: "•" for every character, at most 8 characters, and a request for a numeric
// keyboard. What is typed is not filtered.
class PinField : public QLineEdit
{
    Q_OBJECT
public:
    explicit PinField(QWidget *parent = nullptr);
};
