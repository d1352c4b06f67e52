/*
 * Opens bottom-sheet pickers for one item, several items, one of an item's variants, or a
 * promotion. Each opens after its list has been read from AppDb and answers the choice through a
 * future. PickerSheet keeps the loaded list and rebuilds its QListWidget from it on every search
 * keystroke and every change of data, storing in each row the index into that list. The
 * single-choice kinds accept on the first row clicked or activated. The multi kind keeps a set of
 * ticked ids that the check boxes of the rows update and that Save accepts.
 */
#include "item_picker.h"

#include "data/db.h"
#include "dialog_answer.h"
#include "text/format.h"
#include "text/l10n.h"
#include "reports/promotion_summary.h"
#include "widgets/app_icons.h"
#include "widgets/item_picture.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSize = 40;

} // namespace

QString stockText(const Item &item)
{
    // An item without inventory reads as not tracked rather than as a stock of zero.
    if (!item.inventory)
        return L10n::t(QStringLiteral("notTracked"));
    return L10n::t(QStringLiteral("stock")) + QStringLiteral(": ") + qtyStr(*item.inventory);
}

QFuture<std::optional<Item>> showItemPicker(QWidget *screen, AppDb &db)
{
    return dialogs::afterLoading<Item>(screen, db.items(), [](QWidget *s, const QList<Item> &items) {
        auto *sheet = new PickerSheet(PickerSheet::Kind::Item, 0.72, {}, s);
        sheet->setItems(items);
        return dialogs::answerOf<Item>(sheet, [sheet] { return sheet->chosenItem(); });
    });
}

QFuture<std::optional<QSet<qint64>>> showItemMultiPicker(QWidget *screen, AppDb &db,
                                                         const QSet<qint64> &ticked)
{
    return dialogs::afterLoading<QSet<qint64>>(
        screen, db.items(), [ticked](QWidget *s, const QList<Item> &items) {
            auto *sheet = new PickerSheet(PickerSheet::Kind::MultiItem, 0.75, {}, s);
            sheet->setTicked(ticked);
            sheet->setItems(items);
            return dialogs::answerOf<QSet<qint64>>(
                sheet, [sheet]() -> std::optional<QSet<qint64>> { return sheet->ticked(); });
        });
}

QFuture<std::optional<Item>> showVariantPicker(QWidget *screen, AppDb &db, const Item &parent)
{
    // A parent without an id has no variants to read; the answer is none at once, with no loading
    // and no sheet.
    if (!parent.id)
        return dialogs::answered<Item>(std::nullopt);
    // Only the name is captured for the sheet's title, not the whole parent item.
    const QString title = parent.name;
    return dialogs::afterLoading<Item>(
        screen, db.itemVariants(*parent.id), [title](QWidget *s, const QList<Item> &variants) {
            auto *sheet = new PickerSheet(PickerSheet::Kind::Variant, 0.60, title, s);
            sheet->setItems(variants);
            return dialogs::answerOf<Item>(sheet, [sheet] { return sheet->chosenItem(); });
        });
}

QFuture<std::optional<Promotion>> showPromotionPicker(QWidget *screen, AppDb &db,
                                                      const QSet<qint64> &cartItemIds)
{
    return dialogs::afterLoading<Promotion>(
        screen, db.livePromotions(cartItemIds), [](QWidget *s, const QList<Promotion> &promotions) {
            if (promotions.isEmpty()) {
                showToast(s, L10n::t(QStringLiteral("noPromotions")));
                return dialogs::answered<Promotion>(std::nullopt);
            }
            auto *sheet = new PickerSheet(PickerSheet::Kind::Promotion, 0.50, {}, s);
            sheet->setPromotions(promotions);
            return dialogs::answerOf<Promotion>(sheet, [sheet] { return sheet->chosenPromotion(); });
        });
}

PickerSheet::PickerSheet(Kind kind, double heightShare, const QString &title, QWidget *parent)
    : BottomSheet(parent, heightShare), _kind(kind)
{
    setObjectName(QStringLiteral("pickerSheet"));
    setWindowTitle(title);
    if (!title.isEmpty()) {
        auto *heading = new QLabel(title, this);
        heading->setObjectName(QStringLiteral("pickerTitle"));
        QFont f = heading->font();
        f.setPointSizeF(f.pointSizeF() * 1.3);
        f.setBold(true);
        heading->setFont(f);
        body()->addWidget(heading);
    }
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("pickerList"));
    _list->setIconSize(QSize(kPictureSize, kPictureSize));
    _list->setSpacing(2);
    // Only the two item kinds get a search field. The other kinds leave _search null, which
    // rebuild() reads as no filter.
    if (kind == Kind::Item || kind == Kind::MultiItem) {
        _search = new QLineEdit(this);
        _search->setObjectName(QStringLiteral("pickerSearch"));
        _search->setPlaceholderText(L10n::t(QStringLiteral("search")));
        _search->setClearButtonEnabled(true);
        _search->addAction(appIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
        connect(_search, &QLineEdit::textChanged, this, &PickerSheet::rebuild);
        // Enter moves into the list, where arrows pick a row and Enter chooses it.
        connect(_search, &QLineEdit::returnPressed, this, [this] {
            // Focus moves to the first row only when the filter left some rows.
            if (_list->count() > 0) {
                _list->setFocus();
                _list->setCurrentRow(0);
            }
        });
        body()->addWidget(_search);
    }
    _empty = new QLabel(L10n::t(QStringLiteral("noItems")), this);
    _empty->setObjectName(QStringLiteral("pickerEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(theme::textStyle(theme::grey));
    _stack = new QStackedWidget(this);
    _stack->addWidget(_list);
    _stack->addWidget(_empty);
    body()->addWidget(_stack, 1);

    // In the multi kind, ticking a row edits the set through itemChanged, and Save accepts with
    // whatever _ticked then holds. The other kinds answer on a click or an activation, and for one
    // tap both may arrive.
    if (kind == Kind::MultiItem) {
        _save = new QPushButton(this);
        _save->setObjectName(QStringLiteral("pickerSave"));
        _save->setAutoDefault(false);
        connect(_save, &QPushButton::clicked, this, &QDialog::accept);
        connect(_list, &QListWidget::itemChanged, this, &PickerSheet::rowChanged);
        body()->addWidget(_save);
        updateSaveText();
    } else {
        connect(_list, &QListWidget::itemClicked, this, &PickerSheet::rowChosen);
        connect(_list, &QListWidget::itemActivated, this, &PickerSheet::rowChosen);
    }
    if (_search)
        _search->setFocus();
    else
        _list->setFocus();
}

void PickerSheet::setItems(const QList<Item> &items)
{
    _items = items;
    // The cached pictures are keyed by index into _items, so a new list makes them stale.
    _pictures.clear();
    rebuild();
}

void PickerSheet::setPromotions(const QList<Promotion> &promotions)
{
    _promotions = promotions;
    rebuild();
}

void PickerSheet::setTicked(const QSet<qint64> &ids)
{
    _ticked = ids;
    rebuild();
    updateSaveText();
}

void PickerSheet::rebuild()
{
    // Filling rows (their flags and check states) emits itemChanged. rowChanged() ignores these
    // emissions while _building is set, so only the user's ticks edit _ticked.
    _building = true;
    _list->clear();
    if (_kind == Kind::Promotion) {
        for (int i = 0; i < _promotions.size(); ++i) {
            const Promotion &p = _promotions[i];
            auto *row = new QListWidgetItem(p.name + QLatin1Char('\n') + promotionSummary(p), _list);
            // The row keeps its index into _promotions, which rowChosen() reads back.
            row->setData(Qt::UserRole, i);
        }
    } else {
        // The typed text is not trimmed: a blank at its end must match a blank in the name.
        const QString needle = _search ? _search->text().toLower() : QString();
        for (int i = 0; i < _items.size(); ++i) {
            const Item &item = _items[i];
            if (!needle.isEmpty() && !item.name.toLower().contains(needle))
                continue;
            QString text;
            switch (_kind) {
            case Kind::Item:
                text = item.name + QLatin1Char('\n') + money(item.price) + QStringLiteral(" • ") +
                       stockText(item);
                break;
            case Kind::MultiItem:
                text = item.name + QLatin1Char('\n') + money(item.price);
                break;
            default:
                text = (item.variantLabel.isEmpty() ? item.name : item.variantLabel) + QLatin1Char('\n') +
                       money(item.price) + QStringLiteral(" • ") + stockText(item);
                break;
            }
            auto *row = new QListWidgetItem(text, _list);
            // The row stores its index into _items, not its row number, which differs once the
            // filter hides rows: row 0 may stand for item 5.
            row->setData(Qt::UserRole, i);
            if (_kind == Kind::Item) {
                // Only the single-item kind shows pictures. Each is drawn on first need and reused
                // on later rebuilds.
                auto picture = _pictures.constFind(i);
                if (picture == _pictures.constEnd())
                    picture = _pictures.insert(i, QIcon(itemPicture(item, kPictureSize)));
                row->setIcon(*picture);
            }
            if (_kind == Kind::MultiItem) {
                // An item without id can never be ticked.
                if (item.id) {
                    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
                    row->setCheckState(_ticked.contains(*item.id) ? Qt::Checked : Qt::Unchecked);
                } else {
                    // The check flag is cleared outright, so such a row shows no box to tick.
                    row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
                }
            }
        }
    }
    // The variant list is simply empty when there are none; the item lists say so.
    const bool showEmpty = _list->count() == 0 && (_kind == Kind::Item || _kind == Kind::MultiItem);
    _stack->setCurrentWidget(showEmpty ? static_cast<QWidget *>(_empty) : _list);
    _building = false;
}

void PickerSheet::rowChosen(QListWidgetItem *row)
{
    // Only the first choice counts: a second signal for the same tap, or a later one, must not
    // overwrite the choice or accept again.
    if (!row || _chosenItem || _chosenPromotion)
        return;
    const int i = row->data(Qt::UserRole).toInt();
    if (_kind == Kind::Promotion)
        _chosenPromotion = _promotions.value(i);
    else
        _chosenItem = _items.value(i);
    accept();
}

void PickerSheet::rowChanged(QListWidgetItem *row)
{
    if (_building || !row)
        return;
    const Item &item = _items.value(row->data(Qt::UserRole).toInt());
    // A row whose item has no id leaves the set unchanged.
    if (!item.id)
        return;
    if (row->checkState() == Qt::Checked)
        _ticked.insert(*item.id);
    else
        _ticked.remove(*item.id);
    updateSaveText();
}

void PickerSheet::updateSaveText()
{
    // Only the multi kind has a Save button. Its label shows the number of ticked ids, for example
    // "(3)" after the word for three ticks.
    if (_save)
        _save->setText(L10n::t(QStringLiteral("save")) + QStringLiteral(" (") +
                       QString::number(_ticked.size()) + QLatin1Char(')'));
}
