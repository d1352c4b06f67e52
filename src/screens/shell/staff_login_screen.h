#pragma once

#include "models.h"

#include <QWidget>
#include <optional>

class AppDb;
class ElidedLabel;
class ActiveStaffSession;
class PinField;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

// The staff login: choose your name among the active members, then type your PIN.
class StaffLoginScreen : public QWidget
{
    Q_OBJECT
public:
    StaffLoginScreen(AppDb &db, ActiveStaffSession &session, QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    const std::optional<Staff> &chosen() const { return _chosen; }

private:
    void showMembers(const QList<Staff> &members);
    void buildPinPage();
    void choose(const Staff &member);
    void backToNames();
    void submitPin();

    AppDb &_db;
    ActiveStaffSession &_session;
    bool _loading = true;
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
