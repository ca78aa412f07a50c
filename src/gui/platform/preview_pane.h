#pragma once
// The pane beside the file list of the open-picture dialog: the selected
// picture and its size below it. Files are previewed in a worker thread, so
// a large or hostile file never blocks the dialog; the result comes back
// through a queued signal, and a later selection supersedes an earlier one.

#include "platform/platform.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;

namespace korvana {

class preview_pane : public QWidget {
    Q_OBJECT
public:
    preview_pane(picture_previewer preview, int side, QWidget* parent);
    ~preview_pane() override;

    // Starts previewing the file at `path`; a folder or a missing file
    // leaves the pane empty.
    void show_file(const QString& path);

signals:
    // From the worker; `shown` is false for a file the previewer refused.
    void preview_done(quint64 request, bool shown, const QImage& picture, const QString& size);

private:
    struct channel;
    void take_preview(quint64 request, bool shown, const QImage& picture, const QString& size);

    picture_previewer preview_;
    int side_;
    QLabel* picture_label_;
    QLabel* size_label_;
    std::shared_ptr<channel> channel_;
};

} // namespace korvana
