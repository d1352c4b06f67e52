#pragma once

#include "widgets/screen_base.h"
#include "widgets/settings_form.h"

#include <QString>
#include <QStringList>
#include <memory>

class PosTransport;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Sets up the receipt printer and, in restaurant mode, the kitchen printer, and tests them on
// the values of the form as they stand, saved or not. Nothing is stored before Save.
class PrinterSettingsScreen : public ScreenBase
{
    Q_OBJECT
public:
    PrinterSettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                          Clock clock = systemClock(), QWidget *parent = nullptr);

    // The values of one printer in the form.
    struct PrinterForm
    {
        QString connType;
        QString windowsPrinter; // empty: none chosen
        QString comPort;        // empty: none chosen
        QString paperWidth;
    };

    const PrinterForm &receiptForm() const { return _pos; }
    const PrinterForm &kitchenForm() const { return _kot; }
    // The whole number of a port field's trimmed text, else 9100.
    static qint64 portFrom(const QString &text);

private:
    struct Section
    {
        settingsform::Segmented conn;
        QWidget *networkRow = nullptr;
        QLineEdit *host = nullptr;
        QLineEdit *port = nullptr;
        QWidget *usbRow = nullptr;
        QComboBox *printer = nullptr;
        QWidget *serialRow = nullptr;
        QComboBox *serial = nullptr;
        settingsform::Segmented paper;
        QPushButton *test = nullptr;
    };

    void buildSection(Section &s, PrinterForm &form, const QString &prefix, QWidget *parent,
                      class QVBoxLayout *column, bool withRefresh);
    void redraw();
    void fillCombo(QComboBox *combo, const QStringList &names, const QString &chosen);
    void refreshPrinters();
    void refreshComPorts();
    void save();
    std::unique_ptr<PosTransport> buildTransport() const;
    std::unique_ptr<PosTransport> buildKotTransport() const;
    void run(const QByteArray &bytes, std::unique_ptr<PosTransport> transport);
    void testPrint();
    void openDrawerNow();
    void testPrintKot();
    // A test on its way: the screen is busy and the test buttons are off.
    void setBusy(bool on);

    bool _restaurant;
    PrinterForm _pos;
    PrinterForm _kot;
    QStringList _printers;
    QStringList _comPorts;

    Section _posUi;
    Section _kotUi;
    QCheckBox *_autoOpenDrawer;
    QPushButton *_openDrawer;
    QCheckBox *_kotEnabled = nullptr;
    QWidget *_kotBody = nullptr;
};
