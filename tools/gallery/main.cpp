// Renders the controls on the offscreen platform to <folder>/controls-*.png, at 1x and as
// @2x at twice the density: both lists with a file being sent in row 0, the category
// selector, the three glass buttons normal and pressed, and the artwork.
#include "controls/Artwork.h"
#include "controls/ColorButton.h"
#include "controls/DesktopListCtrl.h"
#include "controls/ListRowsModel.h"
#include "controls/iPhoneListCtrl.h"
#include "controls/iPhoneTypeCtrl.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// Fills the background behind every saved image, including the artwork sheet, and is the window
// colour of the button strip.
const QColor kPanel(214, 221, 229);

// Renders the widget twice, at scale 1 and 2. The image is the widget size times the scale, with
// that device pixel ratio, so the widget paints in its own logical coordinates: an 800x480 widget
// gives an 800x480 file and a 1600x960 @2x file. Each path is printed, and the result is false if
// either save failed.
bool Save(QWidget& widget, const QString& folder, const QString& name)
{
    bool ok = true;
    for (const int scale : {1, 2}) {
        QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(kPanel);
        widget.render(&image);
        const QString file =
            QDir(folder).filePath(QStringLiteral("controls-%1%2.png")
                                      .arg(name, scale == 2 ? QStringLiteral("@2x") : QString()));
        // The save comes before the && so that it still runs after an earlier failure.
        ok = image.save(file) && ok;
        std::printf("%s\n", qPrintable(file));
    }
    return ok;
}

// Showing the widget and handling the pending events gives layouts and viewports their real sizes
// before anything measures or renders them.
void Settle(QWidget& widget)
{
    widget.show();
    QApplication::processEvents();
}

// Seven category rows labelled with name and count, for example "Documents (4)". Row i takes the
// category picture of index i.
QList<CListRow> CategoryRows()
{
    static const char* const names[] = {"Documents", "Video",  "Music",  "Images",
                                        "Email",     "Others", "Folders"};
    static const int counts[] = {4, 1, 3, 6, 2, 0, 1};
    QList<CListRow> rows;
    // The bound 7 matches the length of both arrays.
    for (int i = 0; i < 7; ++i) {
        rows.append({QStringLiteral("%1 (%2)").arg(QLatin1String(names[i])).arg(counts[i]),
                     {},
                     CArtwork::CategoryPicture(i),
                     {},
                     false});
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    // Uses the offscreen platform unless the caller chose another one, so the program runs without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument is the output folder, otherwise docs/screenshots. mkpath creates any
    // missing parents.
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(folder);
    bool ok = true;

    // Both lists as the main window stacks them, the selector beside the device list.
    QWidget lists;
    lists.resize(800, 480);
    auto* column = new QVBoxLayout(&lists);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    CListRowsModel queue;
    queue.SetColumns({QStringLiteral("Name"), QStringLiteral("Size")},
                     {int(Qt::AlignLeft), int(Qt::AlignRight)});
    queue.SetRows({
        {QStringLiteral("Quarterly report.docx"), QStringLiteral("1.50 KB"), 0, {}, false},
        {QStringLiteral("Holiday photos"), QStringLiteral("24.61 MB"), 0, {}, true},
        {QStringLiteral("Lunch on Friday.mail"),
         QStringLiteral("212 BYTES"),
         CArtwork::Email,
         {},
         false},
        {QStringLiteral("Concert recording, second set, remastered from the original "
                        "tapes.mp3"),
         QStringLiteral("4.76 MB"),
         0,
         {},
         false},
        {QStringLiteral("Budget.xlsx"), QStringLiteral("...."), 0, {}, false},
    });
    auto* desktop = new CDesktopListCtrl(&lists);
    desktop->setModel(&queue);
    // Stretch 1 on both rows of the column splits the 480 px height between the queue and the
    // lower row.
    column->addWidget(desktop, 1);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(0);
    CListRowsModel categories;
    categories.SetColumns({QStringLiteral("      Type")});
    categories.SetRows(CategoryRows());
    auto* selector = new CiPhoneTypeCtrl(&lists);
    // The selector keeps 135 px, and the device list's stretch of 1 gives it the rest of the row.
    selector->setFixedWidth(135);
    selector->setModel(&categories);
    lower->addWidget(selector);
    CListRowsModel items;
    items.SetColumns({QStringLiteral("Name"), QStringLiteral("Size")});
    const QString blank = QStringLiteral(" ");
    items.SetRows({
        {QStringLiteral("Invoice 2026-11.pdf"), blank, 0, {}, false},
        {QStringLiteral("Meeting notes.txt"), blank, 0, {}, false},
        {QStringLiteral("Reading list.odt"), blank, 0, {}, false},
        {QStringLiteral("Travel plan.docx"), blank, 0, {}, false},
    });
    auto* device = new CiPhoneListCtrl(&lists);
    device->setModel(&items);
    lower->addWidget(device, 1);
    column->addLayout(lower, 1);

    Settle(lists);
    // The columns are sized only after Settle, because until then the viewport width is not the
    // laid-out one. The first section gets half the viewport plus a fixed amount, and
    // FitLastColumn runs after it.
    desktop->header()->resizeSection(0, desktop->viewport()->width() / 2 + 210);
    desktop->FitLastColumn();
    device->header()->resizeSection(0, device->viewport()->width() / 2 + 150);
    device->FitLastColumn();
    desktop->selectionModel()->select(queue.index(2, 0), QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    // NoUpdate moves the current index to row 2 without touching the selection made just above.
    desktop->selectionModel()->setCurrentIndex(queue.index(2, 0), QItemSelectionModel::NoUpdate);
    desktop->clearFocus();
    device->selectionModel()->select(items.index(1, 0), QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    selector->selectionModel()->select(categories.index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
    // Thirty-seven calls with a step of 300/64, about 4.69 each. The processEvents that follows
    // handles the events these calls and the selections queued before anything is rendered.
    for (int i = 0; i < 37; ++i)
        desktop->SetProgressStep(300.0 / 64);
    QApplication::processEvents();
    ok = Save(lists, folder, QStringLiteral("lists")) && ok;
    // The selector is also saved on its own, at the size it has in the layout.
    ok = Save(*selector, folder, QStringLiteral("selector")) && ok;

    // The bottom bar's three buttons, normal above and pressed below.
    QWidget buttons;
    buttons.resize(420, 64);
    QPalette panel = buttons.palette();
    panel.setColor(QPalette::Window, kPanel);
    buttons.setPalette(panel);
    buttons.setAutoFillBackground(true);
    const QString captions[] = {QStringLiteral("      Add"), QStringLiteral("Import Address Book"),
                                QStringLiteral("      Email")};
    const int pictures[] = {CArtwork::AddButton, 0, CArtwork::EmailButton};
    const QRect places[] = {{12, 0, 65, 20}, {170, 0, 140, 20}, {330, 0, 68, 20}};
    // Two rows of the same three buttons: normal at y 10 and pressed at y 36. Each button is 20 px
    // tall, so the rows are 6 px apart. Parenting to buttons frees them with it.
    for (int pressed = 0; pressed < 2; ++pressed) {
        for (int i = 0; i < 3; ++i) {
            auto* button = new CColorButton(Qt::white, captions[i], pictures[i], &buttons);
            button->setGeometry(places[i].translated(0, 10 + pressed * 26));
            button->setDown(pressed == 1);
        }
    }
    Settle(buttons);
    ok = Save(buttons, folder, QStringLiteral("buttons")) && ok;

    // The artwork: every icon, then the picture behind the empty queue.
    QImage sheet;
    // The artwork is painted straight onto an image instead of going through Save, but with the
    // same scales, background and @2x naming.
    for (const int scale : {1, 2}) {
        QImage image(QSize(300, 224) * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(kPanel);
        QPainter painter(&image);
        int x = 10;
        // Thirteen icons 22 px apart from x = 10, so the last one starts at 274, inside the 300 px
        // width.
        for (const int id : {129, 136, 137, 138, 147, 148, 149, 150, 151, 152, 153, 154, 155}) {
            painter.drawPixmap(QPointF(x, 10), CArtwork::Pixmap(id, scale));
            x += 22;
        }
        // y = 30 leaves 16 px for the icon row plus a 4 px gap.
        painter.drawPixmap(QPointF(10, 10 + 16 + 4), CArtwork::Pixmap(CArtwork::EmptyQueue, scale));
        painter.end();
        const QString file =
            QDir(folder).filePath(QStringLiteral("controls-artwork%1.png")
                                      .arg(scale == 2 ? QStringLiteral("@2x") : QString()));
        ok = image.save(file) && ok;
        std::printf("%s\n", qPrintable(file));
    }
    // The exit code is 1 if any image failed to save.
    return ok ? 0 : 1;
}
