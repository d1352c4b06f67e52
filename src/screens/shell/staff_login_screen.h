#pragma once

#include "data/models.h"
#include "widgets/screen_base.h"

#include <QWidget>
#include <optional>

class CenteredColumn;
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
    // Reads the active members itself.
    explicit StaffLoginScreen(const ScreenContext &context, QWidget *parent = nullptr);
    // Shows the active members of `staff`, the staff table as the caller has just read it, at
    // once: the login is then drawn with its names in its first frame.
    StaffLoginScreen(const ScreenContext &context, const QList<Staff> &staff, QWidget *parent = nullptr);

    // Until the names have been shown.
    bool loading() const { return !isLoaded(); }
    const std::optional<Staff> &chosen() const { return _chosen; }

private:
    StaffLoginScreen(const ScreenContext &context, const QList<Staff> *staff, QWidget *parent);
    void buildBusyPage();
    void showMembers(const QList<Staff> &members);
    void buildPinPage();
    void choose(const Staff &member);
    void backToNames();
    void submitPin();

    QList<Staff> _members;
    std::optional<Staff> _chosen;

    QStackedLayout *_pages;
    QWidget *_busyPage = nullptr; // with the label below, made while the names are read
    QLabel *_loadError = nullptr;
    CenteredColumn *_namesPage;
    QVBoxLayout *_memberButtons;
    QLabel *_noStaff = nullptr; // made when nobody is listed
    QWidget *_pinPage = nullptr; // with the fields below, made when a name is first chosen
    ElidedLabel *_memberName = nullptr;
    PinField *_pin = nullptr;
    QLabel *_error = nullptr;
};
