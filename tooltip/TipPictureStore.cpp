// Pictures and strings that tips name by id.
#include "tooltip/TipPictureStore.h"

#include "tooltip/TipBridgePictures.h"

#include <QImageReader>
#include <QResource>

// Built on the first call as a function-local static, so the store exists once per program and its
// construction is thread-safe under C++11.
CTipPictureStore& CTipPictureStore::Instance() {
    static CTipPictureStore store;
    return store;
}

// Seeds the string table with a single command string; SetResourceString adds to it or replaces
// entries later.
CTipPictureStore::CTipPictureStore() {
    // Command strings: the status-bar prompt, then after "\n" the button's tip.
    m_strings[32920] = "\u91c7\u6837\u8fc7\u7a0b\u4e2d\u7ed9\u4fe1\u53f7\u505a\u6807\u8bb0\n\u6dfb\u52a0"
                       "\u91c7\u6837\u6807\u8bb0";
}

QImage CTipPictureStore::LoadBitmap(int id) const {
    // Id 0 never names a bitmap, so it returns a null image without touching the cache.
    if (id == 0)
        return {};
    {
        // The lock covers only the cache lookup and is dropped while the picture is read or drawn,
        // so the slow step holds no lock; it is taken again to store the result.
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_bitmaps.find(id);
        if (it != m_bitmaps.end())
            return it->second;
    }
    QImage image(QStringLiteral(":/tip/bitmaps/%1.png").arg(id));
    if (image.isNull())
        image = DrawBridgePicture(id);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The result is stored even when it is null, so a missing id is not searched for again on
    // later calls.
    m_bitmaps[id] = image; // a program bitmap never changes: made once
    return image;
}

// Icons are not cached: each call reads the resource again and, for a positive size, stretches it
// to exactly cx by cy, ignoring the aspect ratio; a zero or negative side keeps the resource's own
// size.
QImage CTipPictureStore::LoadIcon(int id, int cx, int cy) const {
    if (id == 0)
        return {};
    QImage image(QStringLiteral(":/tip/icons/%1.png").arg(id));
    if (image.isNull() || cx <= 0 || cy <= 0)
        return image;
    return image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage CTipPictureStore::LoadFile(const std::string& path) {
    if (path.empty())
        return {};
    // An unreadable or missing file gives a null image.
    QImageReader reader(QString::fromStdString(path));
    return reader.read();
}

QImage CTipPictureStore::LoadFromModule(const std::string& module, const char* kind, int id) {
    // The counter gives each call a fresh mount point, such as "/tipmodule1" and then
    // "/tipmodule2", so two opens never collide.
    static int opened = 0;
    if (module.empty() || id == 0)
        return {};
    const QString file = QString::fromStdString(module);
    // A root of its own, so that the module never shadows the program's pictures.
    const QString root = QStringLiteral("/tipmodule%1").arg(++opened);
    if (!QResource::registerResource(file, root))
        return {};
    QImage image(QStringLiteral(":%1/tip/%2/%3.png").arg(root, QString::fromLatin1(kind)).arg(id));
    // QImage has already read the picture at construction, so the module can be unmounted before
    // the image is returned.
    QResource::unregisterResource(file, root);
    return image;
}

int CTipPictureStore::Register(const QImage& image) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Ids start at 1 and only grow; an id freed by Unregister is not handed out again.
    const int id = m_nNextId++;
    m_registry[id] = image;
    return id;
}

void CTipPictureStore::Unregister(int id) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_registry.erase(id);
}

QImage CTipPictureStore::Find(int id) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_registry.find(id);
    // An unknown or unregistered id gives a null image.
    return it == m_registry.end() ? QImage() : it->second;
}

std::string CTipPictureStore::LoadResourceString(int id) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_strings.find(id);
    return id == 0 || it == m_strings.end() ? std::string() : it->second;
}

std::string CTipPictureStore::GetResourceStringLine(int id, int line) const {
    const std::string text = LoadResourceString(id);
    std::size_t start = 0;
    for (int i = 0; i < line; ++i) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            return {};
        start = nl + 1;
    }
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CTipPictureStore::SetResourceString(int id, const std::string& text) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_strings[id] = text;
}
