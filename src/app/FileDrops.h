#pragma once
// Files dropped on a window from the file manager: which local files a drag carries, and the
// routing of such drags past the boxes (which would otherwise take the path as typed text).

#include <QString>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace kelvora {

// The local files a drag carries, in order; empty when it carries none.
QStringList localFiles(const QMimeData* mime);

// The extension of a file name in upper case ("KVX"); "" without one.
QString upperSuffix(const QString& path);

// Lets window take drops of local files anywhere on it, its boxes included: such a drag is
// accepted, and its drop calls onDrop with the files once the drop itself has ended (so that
// the messages it shows do not hold the file manager). Drags of text keep going to the boxes.
void acceptFileDrops(QWidget& window, std::function<void(const QStringList&)> onDrop);

// The message that names the files of a drop that were not opened; "" when there are none.
QString notOpenedText(const QStringList& files);

// The message that refuses a dropped file: what it is and what the window opens.
QString refusedDropText(const QString& file, const QString& opened);

}  // namespace kelvora
