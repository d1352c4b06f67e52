/*
 * Builds and runs the customer sheet. showCustomerForm answers with saved(), which is set only
 * after the database confirms a save, so a sheet closed without saving answers none. The
 * constructor fills the fields from the existing customer, and adds the VAT row with its VIES
 * check only for an EU business. save builds a Customer with customerFromFields, inserts or
 * updates it, and accepts only on success; a failure keeps the sheet open with the error shown.
 * While a VAT lookup runs, a busy bar takes the place of its button.
 */
#include "customer_form.h"

#include "base/answer.h"
#include "reference/business_country.h"
#include "reference/country_codes.h"
#include "data/db.h"
#include "dialog_answer.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "single_line_fields.h"
#include "access/staff_session.h"
#include "widgets/dialog_frame.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/write_actions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QValidator>

QFuture<std::optional<Customer>> showCustomerForm(QWidget *screen, AppDb &db,
                                                  const std::optional<Customer> &existing,
                                                  const CustomerFormOptions &options)
{
    auto *form = new CustomerForm(db, existing, options, screen);
    return dialogs::answerOf<Customer>(form, [form] { return form->saved(); });
}

namespace {

// Turns what is typed into capitals as it is typed, on one line like every other field.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Always Acceptable: the validator never refuses text, it only rewrites it in place, first
    // onto one line and then in capitals.
    State validate(QString &input, int &pos) const override
    {
        flattenLineBreaks(input, pos);
        input = input.toUpper();
        return Acceptable;
    }
};

QLabel *caption(const QString &key, QWidget *parent)
{
    auto *l = new QLabel(L10n::t(key), parent);
    return l;
}

} // namespace

// A null settings or session in the options falls back to the program-wide instance; a height
// share of 0 lets the content decide the sheet's height.
CustomerForm::CustomerForm(AppDb &db, const std::optional<Customer> &existing,
                           const CustomerFormOptions &options, QWidget *parent)
    : BottomSheet(parent, 0), _db(db),
      _settings(options.settings ? *options.settings : AppSettings::instance()),
      _session(options.session ? *options.session : ActiveStaffSession::instance()), _existing(existing),
      _viesService(options.viesService), _viesTimeoutMs(options.viesTimeoutMs)
{
    setObjectName(QStringLiteral("customerForm"));
    const Customer start = existing.value_or(Customer{});
    const QString titleText =
        L10n::t(existing ? QStringLiteral("editCustomer") : QStringLiteral("addCustomer"));
    setWindowTitle(titleText);

    auto *title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("customerFormTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    title->setFont(big);
    body()->addWidget(title);
    auto *optional = new QLabel(L10n::t(QStringLiteral("allOptional")), this);
    QFont small = optional->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    optional->setFont(small);
    optional->setStyleSheet(theme::textStyle(theme::grey));
    body()->addWidget(optional);

    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);

    _name = new QLineEdit(start.name, this);
    _name->setObjectName(QStringLiteral("customerName"));
    form->addRow(caption(QStringLiteral("name"), this), _name);

    auto *phoneRow = new QHBoxLayout;
    auto *dialBox = new QVBoxLayout;
    _dial = new QComboBox(this);
    _dial->setObjectName(QStringLiteral("customerDial"));
    _dial->setFixedWidth(118);
    for (const CountryCode &c : uniqueDialCodes())
        _dial->addItem(flagEmoji(c.iso2) + QLatin1Char(' ') + c.dial, c.dial);
    // A customer with no dial code of their own gets the one from the settings, so a new number
    // starts with the business's usual code.
    const QString dial = start.dialCode.isEmpty() ? _settings.dialCode : start.dialCode;
    // A code that no entry carries shows, and is saved as, the first entry.
    _dial->setCurrentIndex(qMax(0, _dial->findData(dial)));
    dialBox->addWidget(caption(QStringLiteral("dialCodeShort"), this));
    dialBox->addWidget(_dial);
    auto *phoneBox = new QVBoxLayout;
    _phone = new QLineEdit(start.phone, this);
    _phone->setObjectName(QStringLiteral("customerPhone"));
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneBox->addWidget(caption(QStringLiteral("phone"), this));
    phoneBox->addWidget(_phone);
    phoneRow->addLayout(dialBox);
    phoneRow->addLayout(phoneBox, 1);
    form->addRow(phoneRow);

    _email = new QLineEdit(start.email, this);
    _email->setObjectName(QStringLiteral("customerEmail"));
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    form->addRow(caption(QStringLiteral("email"), this), _email);

    _address = new QLineEdit(start.address, this);
    _address->setObjectName(QStringLiteral("customerAddress"));
    form->addRow(caption(QStringLiteral("address"), this), _address);

    _notes = new QPlainTextEdit(start.notes, this);
    _notes->setObjectName(QStringLiteral("customerNotes"));
    _notes->setTabChangesFocus(true);
    // Two text lines high plus the frame on both sides and 8 of padding: with a line spacing of 17
    // and a frame of 1 that is 34 + 2 + 8 = 44.
    _notes->setFixedHeight(_notes->fontMetrics().lineSpacing() * 2 + 2 * _notes->frameWidth() + 8);
    // No length limit: a pasted note (an allergy list, a delivery description) is stored whole;
    // the screens that show it cut only what they show.
    form->addRow(caption(QStringLiteral("notes"), this), _notes);

    // The VAT widgets exist only for an EU business; elsewhere they stay null, and
    // customerFromFields and validateVatId check that before touching them.
    if (isEuCountry(_settings.businessCountryCode)) {
        auto *vatRow = new QHBoxLayout;
        _vatId = new QLineEdit(start.vatId, this);
        _vatId->setObjectName(QStringLiteral("customerVatId"));
        _vatId->setValidator(new UpperCaseValidator(_vatId));
        _vatCheck = new QToolButton(this);
        _vatCheck->setObjectName(QStringLiteral("customerVatCheck"));
        _vatCheck->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        _vatCheck->setToolTip(L10n::t(QStringLiteral("validateVatId")));
        _vatBusy = new QProgressBar(this);
        _vatBusy->setObjectName(QStringLiteral("customerVatBusy"));
        _vatBusy->setRange(0, 0);
        _vatBusy->setTextVisible(false);
        // Same size as the check button, so swapping one for the other during a lookup does not
        // move the row.
        _vatBusy->setFixedSize(_vatCheck->sizeHint());
        _vatBusy->hide();
        vatRow->addWidget(_vatId, 1);
        vatRow->addWidget(_vatCheck);
        vatRow->addWidget(_vatBusy);
        form->addRow(caption(QStringLiteral("customerVatId"), this), vatRow);
        _vatResult = new QLabel(this);
        _vatResult->setObjectName(QStringLiteral("customerVatResult"));
        _vatResult->setWordWrap(true);
        _vatResult->setMaximumHeight(_vatResult->fontMetrics().lineSpacing() * 2 + 2);
        form->addRow(_vatResult);
        connect(_vatCheck, &QToolButton::clicked, this, &CustomerForm::validateVatId);
    }
    body()->addLayout(form);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("customerFormError"));
    _error->setStyleSheet(theme::textStyle(theme::fieldError));
    _error->setWordWrap(true);
    _error->hide();
    body()->addWidget(_error);

    auto *actions = new DialogButtons(this);
    auto *cancel = actions->addButton(L10n::t(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("customerCancel"));
    cancel->setAutoDefault(false);
    _saveButton = actions->addButton(L10n::t(QStringLiteral("save")), QDialogButtonBox::ActionRole);
    _saveButton->setObjectName(QStringLiteral("customerSave"));
    _saveButton->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Save is wired only to save(), which closes the sheet itself once the database has stored the
    // customer.
    connect(_saveButton, &QPushButton::clicked, this, &CustomerForm::save);
    offerOnlyWhenWritable(_saveButton, _db);

    _name->setFocus();
}

Customer CustomerForm::customerFromFields() const
{
    // The staff marks come from the session as it is at this call; with nobody signed in they are
    // an empty id and an empty name.
    const std::optional<Staff> &active = _session.current();
    const OptId activeId = active ? active->id : std::nullopt;
    const QString activeName = active ? active->name : QString();

    Customer c;
    c.id = _existing ? _existing->id : std::nullopt;
    c.name = _name->text().trimmed();
    c.phone = _phone->text().trimmed();
    // The dial code is kept only alongside a phone number; an empty phone stores an empty code.
    c.dialCode = c.phone.isEmpty() ? QString() : _dial->currentData().toString();
    c.email = _email->text().trimmed();
    c.address = _address->text().trimmed();
    // Without the field (a business outside the EU) the stored number stays as it was.
    c.vatId = _vatId ? _vatId->text().trimmed() : (_existing ? _existing->vatId : QString());
    c.notes = _notes->toPlainText().trimmed();
    c.isDefault = _existing ? _existing->isDefault : false;
    // An existing customer keeps its creator id when it has one, otherwise the active staff
    // member's id is used; the creator name is taken from the existing record whenever there is
    // one.
    c.createdByStaffId = _existing && _existing->createdByStaffId ? _existing->createdByStaffId : activeId;
    c.createdByStaffName = _existing ? _existing->createdByStaffName : activeName;
    c.updatedByStaffId = activeId;
    c.updatedByStaffName = activeName;
    return c;
}

void CustomerForm::save()
{
    // _saving drops repeated clicks while a write is in flight; the button is disabled as well,
    // and only a failure turns both back.
    if (_saving)
        return;
    _saving = true;
    _saveButton->setEnabled(false);
    _error->hide();
    const Customer c = customerFromFields();
    auto done = [this](const Customer &stored) {
        _saved = stored;
        accept();
    };
    // A failed write enables the button again and shows the error, leaving the fields as typed so
    // the user can try again.
    auto failed = [this](const std::exception &e) {
        _saving = false;
        _saveButton->setEnabled(true);
        _error->setText(errorText(e));
        _error->show();
    };
    // No id means a new customer: the database hands back the new id, which is written into a copy
    // of c before that copy becomes the answer.
    if (!c.id) {
        settle(
            _db.insertCustomer(c), this,
            [c, done](qint64 id) {
                Customer stored = c;
                stored.id = id;
                done(stored);
            },
            failed);
    } else {
        settle(
            _db.updateCustomer(c), this, [c, done] { done(c); }, failed);
    }
}

void CustomerForm::validateVatId()
{
    // Ignored while a lookup is running, and whenever the VAT field was never built.
    if (_checking || !_vatId)
        return;
    const QString text = _vatId->text().trimmed();
    // Two characters or fewer hold at most the country prefix, so there is no number to look up.
    if (text.size() <= 2)
        return;
    _checking = true;
    _lastCheck.reset();
    showVatResult();
    // The first two characters go as the country and the rest as the number: IT12345678901 is sent
    // as IT and 12345678901.
    settle(checkVatId(text.left(2), text.mid(2), _viesService, _viesTimeoutMs), this,
           [this](const ViesResult &r) {
               _lastCheck = r;
               _checking = false;
               showVatResult();
           });
}

// Reached only through validateVatId, after it has checked that the VAT widgets exist; with no
// result yet the line is left empty.
void CustomerForm::showVatResult()
{
    _vatCheck->setVisible(!_checking);
    _vatBusy->setVisible(_checking);
    QString text;
    if (_lastCheck) {
        // An unreachable service is told apart from a number found invalid; a valid answer counts
        // only with no status at all, and any other status reads as invalid.
        if (_lastCheck->status == QStringLiteral("unreachable"))
            text = L10n::t(QStringLiteral("viesUnreachable"));
        else if (_lastCheck->valid && !_lastCheck->status) {
            text = L10n::t(QStringLiteral("viesValid"));
            if (_lastCheck->name && !_lastCheck->name->isEmpty())
                text += QStringLiteral(" — ") + *_lastCheck->name;
        } else
            text = L10n::t(QStringLiteral("viesInvalid"));
    }
    _vatResult->setText(text);
}
