#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The program's own pictures, kept as SVG and rendered for the size and pixel density that
// they are drawn at, so that they stay sharp on high-density screens. The numbers are the
// pictures' resource numbers. UI thread only (pixmaps).
class CArtwork final
{
public:
    enum Id : int
    {
        None = 0,
        Program = 129,
        Remove = 136, // remove from the queue, delete from the handheld
        Download = 137,
        ShowInFolder = 138,
        AddButton = 147,   // 16 x 16
        EmailButton = 148, // 16 x 11
        Documents = 149,
        Email = 150, // the Email category and every composed message
        Folders = 151,
        Music = 152,
        Others = 153,
        Images = 154,
        Video = 155,
        EmptyQueue = 156, // 263 x 180, behind the empty queue
    };

    // The picture's own size in device-independent pixels; empty for an unknown id.
    static QSize NaturalSize(int id);
    // The picture at its natural size (or at size when given), for a device of pixel ratio
    // dpr. A null pixmap for an unknown id.
    static QPixmap Pixmap(int id, qreal dpr, QSize size = {});
    // The picture at 1x and 2x, for actions and windows.
    static QIcon Icon(int id);
    // The picture of category 0 to 6 (Documents, Video, Music, Images, Email, Others,
    // Folders); None for any other index.
    static int CategoryPicture(int category);
};
