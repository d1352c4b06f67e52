#pragma once

#include "document_numbering.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>
#include <stdexcept>

class QSettings;

// The program's whole configuration, kept in the per-user preferences store. Loaded once at
// start; screens read the values when they build and change them only by setting values and
// calling save(), which writes every key and then emits saved().
class AppSettings : public QObject
{
    Q_OBJECT
public:
    // The one settings object of the program, kept in the user's store.
    static AppSettings &instance();

    // A settings object over the INI file at `storePath` (tests), or over the user's store
    // when the path is empty.
    explicit AppSettings(const QString &storePath = {}, QObject *parent = nullptr);
    ~AppSettings() override;

    // Reads every key; a missing key keeps its default. Sets the interface language.
    void load();
    // Writes all keys in order, then emits saved(). Throws SettingsError when the store fails;
    // the values in memory stay as set and no signal is sent.
    void save();

    QString formatNumber(qint64 n) const;
    QString nextFormatted() const { return formatNumber(nextNumber); }
    // Where the numbers of new documents go on from: the current prefix and the counter, the
    // larger of the one in memory and the one in the store (another settings object on the same
    // store may have moved it). The write that stores a document takes its number from here and
    // from the numbers on file (numbered_documents.h).
    DocumentNumbering numbering();
    // After a numbered write has committed: the counter goes on from `next` (never back) and is
    // saved, which notifies the observers. Throws SettingsError when the store can't be written;
    // the counter in memory has moved on all the same.
    void numbersGiven(qint64 next);
    // Sets the language of the settings and of the interface texts, then saves.
    void setLocale(const QString &code);
    // The logo's bytes, or nullopt when there is none. Throws SettingsError on bad Base64.
    std::optional<QByteArray> bizLogoBytes() const;

    // The main window's size, place and maximised state as QWidget::saveGeometry gives them
    // (empty before the first close). They live under a key of their own that save() neither
    // writes nor clears, so a settings save (every sale takes a number) never moves the window,
    // and storing them neither rebuilds the application nor touches the other values.
    QByteArray windowGeometry() const;
    // Throws SettingsError when the store can't be written.
    void saveWindowGeometry(const QByteArray &geometry);

    // The number of keys save() writes.
    static constexpr int kKeyCount = 41;

    QString locale = QStringLiteral("en");
    QString dialCode = QStringLiteral("+39");
    QString currency = QStringLiteral("€");
    QString bizName;
    QString bizAddress;
    QString bizPhone;
    QString bizEmail;
    QString taxId;
    QString prefix = QStringLiteral("INV");
    qint64 nextNumber = 1;
    QString bizLogoBase64;
    QString posConnType = QStringLiteral("network");
    QString posHost;
    qint64 posPort = 9100;
    QString posWindowsPrinterName;
    QString posComPort;
    QString posPaperWidth = QStringLiteral("80");
    bool autoOpenDrawer = false;
    bool kotEnabled = false;
    QString kotConnType = QStringLiteral("network");
    QString kotHost;
    qint64 kotPort = 9100;
    QString kotWindowsPrinterName;
    QString kotComPort;
    QString kotPaperWidth = QStringLiteral("80");
    QString loyaltyMode = QStringLiteral("none");
    double loyaltyPointsPerCurrency = 1.0;
    double loyaltyPointValueInCurrency = 0.01;
    qint64 punchCardTarget = 10;
    bool customerDisplayEnabled = false;
    bool requireCashSessionForSales = false;
    QString businessType = QStringLiteral("retail");
    QString businessIban;
    QString businessBic;
    QString businessSdiCode;
    QString businessPec;
    QString businessCountryCode = QStringLiteral("IT");
    QString businessBin;
    QString bkashNumber;
    QString nagadNumber;
    QString paymentLinkUrl;

signals:
    // After every successful save.
    void saved();

private:
    // The counter as the store holds it now, when it reads as a whole number.
    std::optional<qint64> storedCounter();

    QSettings *_store;
};

class SettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
