#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class AppSettings;
class QComboBox;
class QLabel;
class QLineEdit;

struct VatRateFieldOptions
{
    // Offer the entry that means the default rate of the business country (value none).
    bool allowInherit = false;
    // Write each rate's name before its percentage ("Standard 22%").
    bool showRateNames = false;
    // The label of the drop-down.
    QString label;
    // Where the business country comes from: the program's own settings when null.
    AppSettings *settings = nullptr;
};

// The one input for a tax rate in percent: the rates of the business country as a drop-down,
// optionally the default-rate entry, and "Custom…" with a number field for any other rate.
// The field keeps which entry is selected and the custom text; the rate itself belongs to the
// owner, which hears every choice through rateChanged() and redraws the field with setValue().
// setEnabled(false) leaves the selection visible but lets nothing change.
class VatRateField : public QWidget
{
    Q_OBJECT
public:
    VatRateField(const std::optional<double> &value, const VatRateFieldOptions &options,
                 QWidget *parent = nullptr);

    // The owner's redraw with its current rate. The country's rates are read afresh. While the
    // custom entry is selected and its number field has the focus nothing else changes, so the
    // typed text stays in charge; otherwise the entry of `value` is selected.
    void setValue(const std::optional<double> &value);
    void setLabel(const QString &label);

    // The key of the selected entry (see vat_rate_choice.h).
    QString selectedKey() const { return _selectedKey; }
    QComboBox *dropDown() const { return _combo; }
    QLineEdit *customField() const { return _custom; }

signals:
    // A rate chosen in the drop-down or typed in the custom field; none for the default rate.
    // Choosing "Custom…" itself sends nothing, so the owner keeps its rate until one is typed.
    void rateChanged(std::optional<double> rate);

private:
    void rebuildEntries();
    void showSelection();
    void entryChosen(int index);
    bool customHasFocus() const;

    VatRateFieldOptions _options;
    AppSettings &_settings;
    QString _selectedKey;
    QLabel *_label;
    QComboBox *_combo;
    QWidget *_customRow;
    QLineEdit *_custom;
};
