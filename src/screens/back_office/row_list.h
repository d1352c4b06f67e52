#pragma once

#include <QColor>
#include <QFuture>
#include <QHash>
#include <QListWidget>
#include <QPixmap>
#include <functional>

class AppDb;
class ActiveStaffSession;
class FloatingAddButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The list of the back-office sections (items, variants, customers): one painted row per
// record, so a catalog of thousands reloads on every keystroke of a search without building a
// widget per row. A row shows an optional picture, a title, an optional grey line below it, an
// optional text at its end and an optional bin button; thin dividers separate the rows.
// A click on a row, or Enter on the current one, chooses it; a click on its bin, or Delete,
// asks to delete it.
class RowList : public QListWidget
{
    Q_OBJECT
public:
    enum Role
    {
        SubtitleRole = Qt::UserRole + 100,
        TrailingRole,      // QString
        TrailingColorRole, // QColor; invalid: the ordinary text colour
        TrailingBoldRole,  // bool: semi-bold
        TrailingSmallRole, // bool: 12 points
        BinRole,           // bool: the row has a bin button
        IdRole,            // the record's id
    };
    static constexpr int kPictureSize = 40;

    explicit RowList(QWidget *parent = nullptr);

    // Builds a row; `picture` of a row is asked for only when the row is first painted.
    QListWidgetItem *addRow(const QString &title, const QString &subtitle = {});
    void setPictureSource(std::function<QPixmap(int row)> source);
    // A reload: beginRows() removes every row (and the pictures made for them) and remembers the
    // scroll position and the current row's record; endRows(), once the new rows are in, puts
    // both back where the record is still listed.
    void beginRows();
    void endRows();
    QPixmap pictureOf(int row);

    // Where the bin of `row` is drawn, in viewport coordinates; empty without a bin.
    QRect binRect(int row) const;
    // Whether `row` shows a bin: its BinRole, while bins are offered.
    bool hasBin(int row) const;
    // Bins are not offered while the database can't be written (then nothing can be deleted).
    void offerBins(bool offered);

    // Empty space the list scrolls on past its last row, so a button floating over the list's
    // lower edge never hides that row.
    void setBottomRoom(int pixels);

signals:
    void rowChosen(int row);
    void binChosen(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;

private:
    std::function<QPixmap(int)> _pictureSource;
    QHash<int, QPixmap> _pictures;
    int _pressedRow = -1;
    int _keptScroll = 0;
    QVariant _keptId;
    bool _pressedOnBin = false;
    bool _binsOffered = true;
    int _bottomRoom = 0;
};

// The body of a back-office section: the row list and, in its place while nothing is listed, a
// grey line saying so. `area` holds both and takes the rest of `layout`; the section's floating
// add button (icon `addIcon`, named `addName`, its label `addText`) stands over it.
struct RowListArea
{
    QWidget *area;
    QStackedWidget *stack;
    RowList *list;
    QLabel *empty;
    QLabel *failed; // in place of the rows when the list could not be read (showListReadFailure)
    FloatingAddButton *add;
};
RowListArea addRowListArea(QWidget *screen, QVBoxLayout *layout, const QString &listName,
                           const QString &emptyText, const QString &emptyName, const QString &addIcon,
                           const QString &addName, const QString &addText);

// While the database can't be written, the area offers neither its add button nor its bins.
void offerRowWritesOnlyWhenWritable(const RowListArea &parts, AppDb &db);

// The large bold title at the top of a section.
QLabel *sectionTitle(const QString &text, const QString &name, QWidget *parent);

// Deletes a listed record as the sections do: asks for `permission` at once, then, when
// `question` is not empty, confirms it, then runs `remove`; once removed, `reload` runs. Nothing
// starts while `busy` is set, and `busy` stays set until the deleting ends. A refusal or a "no"
// ends it quietly; a failure shows its message.
void deleteListed(QWidget *screen, AppDb &db, ActiveStaffSession &session, const QString &permission,
                  const QString &question, bool &busy, std::function<QFuture<void>()> remove,
                  std::function<void()> reload);
