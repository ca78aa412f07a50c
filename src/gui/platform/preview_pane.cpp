#include "platform/preview_pane.h"

#include "platform/widget_text.h"
#include "store/files.h"

#include <QLabel>
#include <QVBoxLayout>

#include <mutex>
#include <thread>

namespace korvana {

// What the pane and its workers share. A worker outlives the pane when the
// dialog closes during a decode; it then finds `pane` empty and drops its
// result. The mutex keeps the pane alive while a worker emits to it.
struct preview_pane::channel {
    std::mutex mutex;
    preview_pane* pane = nullptr;
    quint64 latest = 0; // the request whose result is still wanted
};

preview_pane::preview_pane(picture_previewer preview, int side, QWidget* parent)
    : QWidget(parent), preview_(std::move(preview)), side_(side), picture_label_(new QLabel(this)),
      size_label_(new QLabel(this)), channel_(std::make_shared<channel>()) {
    setObjectName(QStringLiteral("picture_preview"));
    picture_label_->setObjectName(QStringLiteral("preview_picture"));
    picture_label_->setFixedSize(side, side);
    picture_label_->setAlignment(Qt::AlignCenter);
    picture_label_->setWordWrap(true);
    size_label_->setObjectName(QStringLiteral("preview_size"));
    size_label_->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(this);
    column->addWidget(picture_label_);
    column->addWidget(size_label_);
    column->addStretch();
    channel_->pane = this;
    connect(this, &preview_pane::preview_done, this, &preview_pane::take_preview,
            Qt::QueuedConnection);
}

preview_pane::~preview_pane() {
    const std::lock_guard lock(channel_->mutex);
    channel_->pane = nullptr;
}

void preview_pane::show_file(const QString& path) {
    picture_label_->clear();
    size_label_->clear();
    const std::string file = path_from_qt(path);
    quint64 request = 0;
    {
        const std::lock_guard lock(channel_->mutex);
        request = ++channel_->latest;
    }
    if (!preview_ || !file_exists(file))
        return;
    std::thread([shared = channel_, preview = preview_, file, side = side_, request] {
        std::optional<picture_look> look;
        try {
            look = preview(file, side);
        } catch (...) {
            // refused or unreadable: reported as not shown
        }
        const std::lock_guard lock(shared->mutex);
        if (shared->pane != nullptr && shared->latest == request)
            emit shared->pane->preview_done(request, look.has_value(),
                                            look ? look->picture : QImage(),
                                            look ? look->size : QString());
    }).detach();
}

void preview_pane::take_preview(quint64 request, bool shown, const QImage& picture,
                                const QString& size) {
    {
        const std::lock_guard lock(channel_->mutex);
        if (request != channel_->latest)
            return;
    }
    if (!shown) {
        picture_label_->setText(QStringLiteral("Vorschau nicht verfügbar"));
        return;
    }
    picture_label_->setPixmap(QPixmap::fromImage(picture));
    size_label_->setText(size);
}

} // namespace korvana
