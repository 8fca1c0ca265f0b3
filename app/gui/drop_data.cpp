/*
 * Turns a drop into either a list of local paths or one web address. Local files win: if the URLs
 * hold at least one, the links are not looked at. Otherwise the link format, a lone URL and the
 * plain text are tried in that order until one gives an address. CanDrop looks only at the formats
 * on offer, so a drop it accepts can still yield no entries.
 */
#include "app/gui/drop_data.h"

#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include "app/gui/binder.h"

namespace quillet::gui {
namespace {

const QString kMozUrl = QStringLiteral("text/x-moz-url");

bool IsWebAddress(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

// One address and nothing else: no blanks or line breaks inside.
QString SingleAddress(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed.contains(QRegularExpression(QStringLiteral("\\s")))) return {};
  return IsWebAddress(trimmed) ? trimmed : QString();
}

// Firefox's link format: UTF-16 text of the address, a line break and the link's title.
QString MozUrlAddress(const QMimeData& data) {
  const QByteArray bytes = data.data(kMozUrl);
  // UTF-16 needs an even number of bytes, so 10 bytes are read as 5 units, while 9 bytes are read
  // as UTF-8.
  QString text = bytes.size() >= 2 && bytes.size() % 2 == 0
                     ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                     : QString::fromUtf8(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // With CR LF as the break, the first part still ends in CR, which SingleAddress trims off.
  return SingleAddress(text.section(QLatin1Char('\n'), 0, 0));
}

}  // namespace

DroppedItems ReadDrop(const QMimeData& data) {
  DroppedItems dropped;
  if (data.hasUrls()) {
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
      if (!url.isLocalFile()) continue;
      QString path = url.toLocalFile();
      if (path.isEmpty()) continue;
      // Folders are marked by a trailing slash: "/data/in" becomes "/data/in/", while the root "/"
      // stays as it is.
      if (QFileInfo(path).isDir() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
      dropped.entries.push_back(FromQ(path));
    }
    if (!dropped.entries.empty()) {
      dropped.kind = kDropKindFiles;
      return dropped;
    }
  }
  QString address;
  if (data.hasFormat(kMozUrl)) address = MozUrlAddress(data);
  if (address.isEmpty() && data.hasUrls() && data.urls().size() == 1)
    address = SingleAddress(data.urls().front().toString());
  if (address.isEmpty() && data.hasText()) address = SingleAddress(data.text());
  if (!address.isEmpty()) {
    dropped.entries.push_back(FromQ(address));
    dropped.kind = kDropKindLink;
  }
  return dropped;
}

bool CanDrop(const QMimeData& data) { return data.hasUrls() || data.hasFormat(kMozUrl) || data.hasText(); }

}  // namespace quillet::gui
