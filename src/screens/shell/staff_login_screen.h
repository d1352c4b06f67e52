#pragma once

#include "data/models.h"
#include "widgets/screen_base.h"

#include <QWidget>
#include <optional>

class ElidedLabel;
class PinField;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

// The staff login: choose your name among the active members, then type your PIN.
class StaffLoginScreen : public ScreenBase
{
    Q_OBJECT
public:
    explicit StaffLoginScreen(const ScreenContext &context, QWidget *parent = nullptr);

    // Until the names have been shown.
    bool loading() const { return !isLoaded(); }
    const std::optional<Staff> &chosen() const { return _chosen; }

private:
    void showMembers(const QList<Staff> &members);
    void buildPinPage();
    void choose(const Staff &member);
    void backToNames();
    void submitPin();

    QList<Staff> _members;
    std::optional<Staff> _chosen;

    QStackedLayout *_pages;
    QWidget *_busyPage;
    QLabel *_loadError;
    QWidget *_namesPage;
    QVBoxLayout *_memberButtons;
    QLabel *_noStaff;
    QWidget *_pinPage = nullptr; // with the fields below, made when a name is first chosen
    ElidedLabel *_memberName = nullptr;
    PinField *_pin = nullptr;
    QLabel *_error = nullptr;
};
