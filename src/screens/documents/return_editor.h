#pragma once

#include "base/clock.h"
#include "data/models.h"
#include "sales/return_composer.h"
#include "widgets/screen_base.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

class PaymentMethodField;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
template <class T> class QPromise;

// Takes goods of an earlier document back: how much of each line, why, and how the money goes
// back; switched to an exchange, it also rings up the replacement with its own payments. Saving
// writes the return document and, for an exchange, the replacement receipt together: a failure
// leaves neither and the form as it was, and the next Save writes both.
class ReturnEditorScreen : public ScreenBase
{
    Q_OBJECT
public:
    // `related` is the stored document with its lines and its id.
    ReturnEditorScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, const Invoice &related,
                       Clock clock = systemClock(), QWidget *parent = nullptr);
    ~ReturnEditorScreen() override;

    // Answers once the screen is gone: true when a return was written, false otherwise.
    QFuture<bool> result() const;
    // On until the earlier returns have been read (or failed to be).
    bool loading() const { return !isLoaded(); }
    bool returnWritten() const { return _returnId.has_value(); }
    // From Save until the write has failed, or until the screen is gone.
    bool saving() const { return busy(); }
    // The editor's state as it stands, read from its fields.
    ReturnDraft draft() const;

private:
    struct PaymentRow
    {
        QWidget *row = nullptr;
        PaymentMethodField *method = nullptr;
        QLineEdit *amount = nullptr;
        QToolButton *remove = nullptr;
    };
    struct ReplacementRow
    {
        ReplacementLineDraft base;
        QWidget *card = nullptr;
        QLabel *name = nullptr;
        QLabel *variant = nullptr;
        QLineEdit *qty = nullptr;
        QLineEdit *price = nullptr;
        QLabel *qtyError = nullptr;
        QLabel *priceError = nullptr;
        QToolButton *remove = nullptr;
    };

    void load();
    void showRows(const QList<ReturnLineDraft> &rows);
    void buildList();
    QWidget *buildReturnCard(int index, const ReturnLineDraft &row, QWidget *parent);
    void addPaymentRow(bool refund);
    void removePaymentRow(bool refund, QWidget *row);
    void addReplacementItem();
    void appendReplacement(const Item &item);
    void removeReplacement(QWidget *card);
    void bringIntoView(QWidget *w);
    void renumber();
    void updateFigures();
    void updateState();
    QLineEdit *numberField(const QString &name, const QString &text, QWidget *parent);
    QWidget *defaultFocusTarget() const;

    void save();
    // Shows what Save refuses under each quantity and price field of `d` and focuses the first.
    void showNumberProblems(const ReturnDraft &d);
    void saveFailed(const QString &message);
    void finish();

    Invoice _related;
    std::shared_ptr<QPromise<bool>> _result;

    QList<ReturnLineDraft> _lines;
    std::optional<qint64> _returnId; // the return, once stored
    bool _picking = false;

    QStackedWidget *_pages = nullptr;
    QProgressBar *_loadingBar = nullptr;
    QLabel *_loadError = nullptr;
    QWidget *_listPage = nullptr;
    QScrollArea *_scroll = nullptr;
    QToolButton *_saveTop = nullptr;
    QPushButton *_saveBottom = nullptr;
    QComboBox *_reason = nullptr;
    QCheckBox *_exchange = nullptr;
    QList<QLineEdit *> _lineQty;
    QList<QLabel *> _lineQtyError;
    QVBoxLayout *_refundRowsLayout = nullptr;
    QList<PaymentRow> _refundRows;
    QPushButton *_refundAdd = nullptr;
    QWidget *_replacementSection = nullptr;
    QVBoxLayout *_replacementRowsLayout = nullptr;
    QList<ReplacementRow> _replacements;
    QPushButton *_replacementAddItem = nullptr;
    QWidget *_replacementPaySection = nullptr;
    QVBoxLayout *_replacementPayLayout = nullptr;
    QList<PaymentRow> _replacementPays;
    QLabel *_summaryLabel = nullptr;
    QLabel *_summaryAmount = nullptr;
    QLabel *_refundTotal = nullptr;
    QPointer<QWidget> _focusHint; // the field of the row added last
};
