// The artwork drop label: drags and drops built as events with MIME data;
// pictures written by ImageMagick's convert; web links against a responder
// on 127.0.0.1 that records every request line and header (plain and TLS
// with a certificate made by openssl).

#include "app/metadata/qdraganddroplabel.h"
#include "guitest.h"
#include "h2responder.h"
#include "httpresponder.h"
#include "judges.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>

using httptest::TExchange;
using httptest::THttpResponder;

namespace {

// Checks the label by handing it drag and drop events made in code and then reading its three
// outputs: the log lines, the pictures it emits, and the pixmap it shows. initTestCase makes the
// pictures, the certificate and the timeout that the later tests read, so it has to run first.
// Local files, image data and data links are judged as soon as Drop returns, while web links need
// the event loop and are waited for. TWatch gathers the signals of one label. A failed download
// still emits one null picture, so the web tests wait for the count and then look at what came.
constexpr int kTimeoutMs = 5000;
// webSearchLink compares this byte for byte with the request's User-Agent header, so it has to
// change together with the label's own string.
const QByteArray kUserAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)";

// A picture of w x h in two colours, so that scaling shows.
QImage Picture(int w, int h)
{
    // Tiles are 25 pixels wide: x = 0 to 24 gives blue and x = 25 gives red in the top row.
    // Pictures up to 25 x 25 are therefore one plain colour, and tests that use such small ones
    // tell them apart by size.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x / 25 + y / 25) % 2 ? qRgb(200, 30, 30) : qRgb(20, 20, 180));
    return image;
}

QByteArray PngBytes(const QImage& image)
{
    // Encodes in memory through a QBuffer, which must be open for writing before the image is
    // saved to it. The buffer writes straight into the array, so the array is declared first and
    // outlives it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool Accepted(QWidget* target, QMimeData* data)
{
    // Sent and handled before the next line, with no event loop needed. A drag event starts out
    // ignored, so true means that the widget accepted it. The data stays the caller's.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

// Straight to the widget's event handler: the application delivers drops
// only inside a drag it runs itself.
void Drop(QWidget* target, QMimeData* data)
{
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // QWidget::event is protected while QObject::event is public. The cast makes the call compile,
    // and virtual dispatch still reaches the widget's own handler. The call is direct, so whatever
    // the label does without waiting is finished on return.
    static_cast<QObject*>(target)->event(&drop);
}

std::unique_ptr<QMimeData> UrlData(const QUrl& url)
{
    // The caller owns the result and keeps it alive for the length of the Drop call, as the event
    // holds just a pointer to it.
    auto data = std::make_unique<QMimeData>();
    data->setUrls({url});
    return data;
}

// What one label said and sent.
struct TWatch
{
    // The handlers capture this object's address, so a watch must not be copied or moved, and must
    // stay alive as long as its label can emit.
    QStringList log;
    QList<QImage> pictures;
    QStringList suffixes;
    explicit TWatch(QDragAndDropLabel& label)
    {
        QObject::connect(&label, &QDragAndDropLabel::LogMessage, &label,
                         [this](QString text, QDateTime) { log << text; });
        // Both lists grow by one at each signal, so entry n of one belongs to entry n of the
        // other. Null pictures are kept too: a size of 1 means one signal, not one good picture.
        QObject::connect(&label, &QDragAndDropLabel::PictureUpdated, &label, [this](QImage& image, QString suffix) {
            pictures << image;
            suffixes << suffix;
        });
    }
};

// The process's resident memory now, from the kernel's account; 0 when it
// cannot be read.
qint64 ResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc give no useful size in advance, hence reading to the end before splitting.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

bool IsFilled(const QPixmap& pixmap, const QSize& size, QColor colour)
{
    const QImage image = pixmap.toImage();
    // The size is compared first, so a null or smaller image ends the test before a pixel outside
    // it is read. Two opposite corners stand for the whole area, which suffices for telling one
    // flat fill from another.
    return image.size() == size && image.pixelColor(0, 0) == colour && image.pixelColor(size.width() - 1, size.height() - 1) == colour;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and a slot named with _data
// supplies the rows for the test of the same name. The members are filled in initTestCase and
// afterwards read but not changed, so each test can also be run alone.
class TstAppMetadataDropLabel : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed. Files a test writes here remain
    // for the tests after it, so each uses its own name.
    QTemporaryDir mDir;
    QString mJpeg;   // 120 x 80 by convert
    QString mPng;    // 64 x 48 by convert
    // Serves as the responder's identity in selfSignedHttps, and supplies the certificate that
    // http2ServerCutsPicture adds to the client's CA list.
    QSslConfiguration mTls;
    QString mCertificate; // of mTls, for a client's CA list
    QString mPhoto;       // 640 x 480 JPEG by convert

private slots:
    void initTestCase()
    {
        JUDGES_REQUIRE(QStringLiteral("convert"), QStringLiteral("openssl"), QStringLiteral("gzip"), judges::Python());
        QVERIFY(mDir.isValid());
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // The silent server in webFailures ends by this transfer timeout, so it has to stay well
        // under the 20000 ms which that test waits. endlessBodyWhileBusy raises it for its own run
        // and puts it back.
        qputenv("TARNWELL_NET_TIMEOUT_MS", QByteArray::number(kTimeoutMs));
        mJpeg = mDir.filePath("cover.jpg");
        mPng = mDir.filePath("cover.png");
        JUDGE_VERIFY(judges::Run("convert", {"-size", "120x80", "gradient:red-blue", mJpeg}));
        JUDGE_VERIFY(judges::Run("convert", {"-size", "64x48", "xc:green", mPng}));
        mPhoto = mDir.filePath("photo.jpg");
        // Plasma has detail all over and compresses badly, which keeps the JPEG above the 10000
        // bytes that the cutting tests demand before they halve it.
        JUDGE_VERIFY(judges::Run("convert", {"-size", "640x480", "plasma:fractal", "-seed", "7", "-quality", "90", mPhoto}));
        QString error;
        QVERIFY2(httptest::MakeSelfSignedTls(mDir.path(), "loopback", "127.0.0.1", &mTls, &mCertificate, &error),
                 qPrintable(error));
    }

    void dragEnter_data()
    {
        // The expected text is built from what the data holds: "Enter drop " followed by "image",
        // "url" or both in that order. Data with neither is the case of dragEnterPlainText.
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("url");
        QTest::addColumn<QString>("logged");
        QTest::newRow("image") << true << false << "Enter drop image";
        QTest::newRow("url") << false << true << "Enter drop url";
        QTest::newRow("both") << true << true << "Enter drop imageurl";
    }
    void dragEnter()
    {
        QFETCH(bool, image);
        QFETCH(bool, url);
        QFETCH(QString, logged);
        QDragAndDropLabel label;
        label.resize(100, 80);
        TWatch watch(label);
        QMimeData data;
        if (image)
            data.setImageData(Picture(10, 10));
        if (url)
            data.setUrls({QUrl::fromLocalFile(mPng)});
        QVERIFY(Accepted(&label, &data));
        QCOMPARE(watch.log, QStringList{logged});
        // Entering paints a dark gray pixmap of the label's full size.
        QVERIFY(IsFilled(label.pixmap(), QSize(100, 80), Qt::darkGray));
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&label, &leave);
        // Leaving replaces the gray by a transparent pixmap of the same size; it does not set a
        // null one.
        QVERIFY(IsFilled(label.pixmap(), QSize(100, 80), Qt::transparent));
    }

    void dragEnterPlainText()
    {
        // A refused drag must leave no trace: nothing logged, and a null pixmap where an accepted
        // one would have left a gray fill.
        QDragAndDropLabel label;
        label.resize(100, 80);
        TWatch watch(label);
        QMimeData data;
        data.setText(QStringLiteral("just words"));
        QVERIFY(!Accepted(&label, &data));
        QVERIFY(watch.log.isEmpty());
        QVERIFY(label.pixmap().isNull());
    }

    // Image data: shown scaled, sent whole, scaled again from the whole
    // picture on a resize; clear and a null pixmap leave nothing.
    void imageData()
    {
        QDragAndDropLabel label;
        label.resize(200, 200);
        // Qt holds back the resize event of a hidden widget until it is shown. The resize further
        // down is checked at once, so the label has to be visible first.
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        TWatch watch(label);
        const QImage original = Picture(1000, 500);
        QMimeData data;
        data.setImageData(original);
        Drop(&label, &data);
        // The longer side decides: 1000 x 500 into 200 x 200 is a factor of 0.2, giving 200 x 100.
        QCOMPARE(label.pixmap().size(), QSize(200, 100));
        QCOMPARE(watch.pictures.size(), 1);
        QCOMPARE(watch.pictures.first().size(), QSize(1000, 500));
        QCOMPARE(watch.suffixes, QStringList{"PNG"});
        // The whole log is compared, so wording, spelling and order must match the label's strings
        // exactly.
        QCOMPARE(watch.log, QStringList({"Drop event 1000x500", "Droppped image scale", "Droppped image finished"}));
        label.resize(400, 400);
        // Made from the original, not from the 200 x 100 pixmap. Enlarging the small one would
        // give the same size but blurred tile edges, which the comparison of the pixels below
        // would catch.
        const QImage expected = original.scaled(400, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(label.pixmap().size(), QSize(400, 200));
        // Both sides are brought to one format first, since a pixmap may come back in another
        // format than the scaled image has.
        QCOMPARE(label.pixmap().toImage().convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
        label.clear();
        QVERIFY(label.pixmap().isNull());
        QVERIFY(label.DropImage().isNull());
        // A pixmap set from code is fitted like a dropped one: 1000 x 500 into the label's present
        // 400 x 400 gives 400 x 200.
        label.setPixmap(QPixmap::fromImage(original));
        QCOMPARE(label.pixmap().size(), QSize(400, 200));
        label.setPixmap(QPixmap());
        QVERIFY(label.pixmap().isNull());
        QVERIFY(label.DropImage().isNull());
        QCOMPARE(watch.pictures.size(), 1);   // setPixmap emits nothing
    }

    void localFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSize>("size");
        QTest::newRow("PNG") << "cover.png" << "png" << QSize(64, 48);
        // In a URL "%" starts an escape and "#" a fragment. QUrl::fromLocalFile escapes them, so
        // the label finds this file only if it turns the URL back into a local path properly.
        QTest::newRow("JPEG with % and #") << "50% off #2.jpg" << "jpg" << QSize(120, 80);
        QTest::newRow("non-ASCII name") << "Obálka ñ 封面.png" << "png" << QSize(64, 48);
    }
    void localFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(QSize, size);
        const QString path = mDir.filePath("local/" + name);
        // The copy goes to a subfolder under the row's name, so the shared pictures are not
        // overwritten. The missing folder is created on the way.
        QVERIFY(testfiles::WriteMakingFolders(path, testfiles::ReadBytes(source == "png" ? mPng : mJpeg)));
        QDragAndDropLabel label;
        label.resize(240, 240);
        TWatch watch(label);
        auto data = UrlData(QUrl::fromLocalFile(path));
        Drop(&label, data.get());
        // No waiting here: a local file is read and its signal emitted within the Drop call.
        QCOMPARE(watch.pictures.size(), 1);
        QCOMPARE(watch.pictures.first().size(), size);
        QCOMPARE(watch.log.last(), QStringLiteral("Droppped url end"));
        QVERIFY(!label.pixmap().isNull());
    }

    // A large one-colour picture as ImageMagick writes it (1-bit palette
    // PNG) keeps its colour when the label scales it down for showing.
    void onePaletteColourShown()
    {
        const QString path = mDir.filePath("lime.png");
        // ImageMagick's lime is full green, 0, 255, 0, which is the colour demanded of the pixels
        // below.
        JUDGE_VERIFY(judges::Run("convert", {"-size", "1000x500", "xc:lime", path}));
        QDragAndDropLabel label;
        label.resize(200, 200);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        TWatch watch(label);
        auto data = UrlData(QUrl::fromLocalFile(path));
        Drop(&label, data.get());
        QCOMPARE(watch.pictures.size(), 1);
        QCOMPARE(watch.pictures.first().size(), QSize(1000, 500));
        const QImage shown = label.pixmap().toImage();
        QCOMPARE(shown.size(), QSize(200, 100));
        // The centre and two opposite corners; (199, 99) is the last pixel of a 200 x 100 picture,
        // so scaling that bleeds at the edges would show too.
        for (const QPoint& at : {QPoint(100, 50), QPoint(0, 0), QPoint(199, 99)})
            QCOMPARE(shown.pixelColor(at), QColor(0, 255, 0));
        // The second size takes another scaling from the stored picture, so the colour must
        // survive in what the label keeps as well as in what it first showed.
        label.resize(400, 400);
        QCOMPARE(label.pixmap().size(), QSize(400, 200));
        QCOMPARE(label.pixmap().toImage().pixelColor(200, 100), QColor(0, 255, 0));
    }

    void localFileNotAPicture()
    {
        const QString path = mDir.filePath("x.jpg");
        QVERIFY(testfiles::WriteBytes(path, "this is text, not a picture"));
        QDragAndDropLabel label;
        label.resize(100, 80);
        TWatch watch(label);
        auto data = UrlData(QUrl::fromLocalFile(path));
        // Accepted although the content is no picture: entering does not judge the file. This call
        // also paints the gray checked at the end, which the failed drop leaves in place.
        QVERIFY(Accepted(&label, data.get()));
        Drop(&label, data.get());
        // A local file that cannot be read as a picture emits nothing at all, unlike a failed
        // download, which emits a null picture.
        QVERIFY(watch.pictures.isEmpty());
        QCOMPARE(watch.log.last(), QStringLiteral("Droppped url end"));
        QVERIFY(IsFilled(label.pixmap(), QSize(100, 80), Qt::darkGray));
        QVERIFY(label.DropImage().isNull());
    }

    void dataLinks()
    {
        QDragAndDropLabel label;
        label.resize(100, 100);
        TWatch watch(label);
        const QByteArray jpeg = testfiles::ReadBytes(mJpeg);
        auto data = UrlData(QUrl(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64())));
        Drop(&label, data.get());
        QCOMPARE(watch.pictures.size(), 1);
        QCOMPARE(watch.pictures.first().size(), QSize(120, 80));
        QVERIFY(watch.log.contains(QStringLiteral("Base64 image")));
        QVERIFY(watch.log.contains(QStringLiteral("Dimensions 120x80")));
        // Starting at character 7 loses the JPEG's first bytes and also shifts the groups of four
        // (7 is 4 + 3), so the text still decodes as Base64 but to bytes that are no JPEG. The
        // count must then stay at 1, without even a null picture.
        auto broken = UrlData(QUrl(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64().mid(7, 300))));
        Drop(&label, broken.get());
        QCOMPARE(watch.pictures.size(), 1);
        // No scheme, so neither a file, a data link nor a web address; the drop has to pass
        // without a signal.
        auto words = UrlData(QUrl(QStringLiteral("not a url at all")));
        Drop(&label, words.get());
        QCOMPARE(watch.pictures.size(), 1);
    }

    // A search-result link: exactly the picture's path is asked for, with
    // the escapes decoded, its query dropped, the User-Agent as written.
    void webSearchLink_data()
    {
        QTest::addColumn<QString>("link");   // %1: the escaped picture address
        QTest::newRow("imgurl=") << "http://search.example.test/imgres?imgurl=%1&w=1&h=2";
        // Both parameters are present and the first must win. Were imgurl= taken, the request
        // would go to another host and the responder would see none.
        QTest::newRow("img_url= before imgurl=") << "http://search.example.test/r?x=1&img_url=%1&imgurl=http%3A%2F%2Fno.example.test%2Fother.png";
    }
    void webSearchLink()
    {
        QFETCH(QString, link);
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Ok(PngBytes(Picture(30, 20))).For("/art/cover.png")}));
        // The percent sign has to be escaped first, or the escapes added by the later steps would
        // be escaped again. The path part becomes "%2Fart%2Fcover.png%3Fsize%3Dbig%253D1", so one
        // decoding gives back the address with its own "%3D" intact.
        const QString escaped = server.UrlText("/art/cover.png?size=big%3D1")
                                    .replace("%", "%25").replace("/", "%2F").replace(":", "%3A")
                                    .replace("=", "%3D").replace("?", "%3F");
        QDragAndDropLabel label;
        label.resize(60, 60);
        TWatch watch(label);
        // QString::arg fills the lowest-numbered marker. The "%3A" and "%2F" in the second link
        // look like markers 3 and 2, so a single call replaces just %1; a further arg call would
        // damage them.
        auto data = UrlData(QUrl(link.arg(escaped)));
        Drop(&label, data.get());
        // The drop has returned with the reply still open, as nothing can arrive until the event
        // loop runs in the wait below.
        QVERIFY(label.IsDownloading());
        QTRY_COMPARE_WITH_TIMEOUT(watch.pictures.size(), 1, 10000);
        QCOMPARE(watch.pictures.first().size(), QSize(30, 20));
        QCOMPARE(server.RequestCount(), 1);
        const httptest::TRecordedRequest request = server.Requests().first();
        // The recorded target has no "?size=..." left, which shows the query was dropped before
        // sending and not merely ignored by the server.
        QCOMPARE(request.Target, QByteArray("/art/cover.png"));
        QCOMPARE(request.Values("User-Agent"), QList<QByteArray>{kUserAgent});
        QVERIFY(watch.log.contains("http read " + server.UrlText("/art/cover.png")));
    }

    void webRedirect()
    {
        THttpResponder server;
        // The redirect names just a path, so it has to be resolved against the first address. The
        // 16 x 16 picture exists at the second path alone, so its arrival proves the redirect was
        // followed.
        QVERIFY(server.Start({TExchange::Redirect(301, "/moved.png").For("/old.png"),
                              TExchange::Ok(PngBytes(Picture(16, 16))).For("/moved.png")}));
        QDragAndDropLabel label;
        TWatch watch(label);
        auto data = UrlData(server.Url("/old.png"));
        Drop(&label, data.get());
        QTRY_COMPARE_WITH_TIMEOUT(watch.pictures.size(), 1, 10000);
        QCOMPARE(watch.pictures.first().size(), QSize(16, 16));
    }

    // Every failure logs its reason and sends only a null picture.
    void webFailures_data()
    {
        QTest::addColumn<QList<TExchange>>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a picture") << QList<TExchange>{TExchange::Ok("<html>no</html>")} << "Download is not a picture";
        QTest::newRow("never answers") << QList<TExchange>{TExchange::Silent()} << "Download timed out";
        // Five bytes are sent but 41943040 are announced. The expected reason is the size, not the
        // missing bytes, so the limit must be judged from the length header.
        TExchange announced = TExchange::Ok("small");
        announced.AnnouncedLength = 40ll * 1024 * 1024;
        announced.CloseAfter = true;
        QTest::newRow("40 MiB announced") << QList<TExchange>{announced} << "Download larger than 33554432 bytes";
        // The same 40 MiB in chunked form carries no length, so the label has to count what
        // arrives: 32 pieces make exactly 33554432 bytes and the 33rd goes over.
        const QList<httptest::TBodyPiece> pieces(40, {QByteArray(1024 * 1024, 'x'), 0});
        QTest::newRow("40 MiB arriving")
            << QList<TExchange>{TExchange::Pieces(pieces, TExchange::TFraming::Chunked)}
            << "Download larger than 33554432 bytes";
        // What follows the colon is left open here, which is why the test compares the beginning
        // of the log lines.
        QTest::newRow("connection dropped") << QList<TExchange>{TExchange::CloseEarly("\x89PNG", 5000)}
                                            << "Download failed: ";
    }
    void webFailures()
    {
        QFETCH(QList<TExchange>, script);
        QFETCH(QString, reason);
        THttpResponder server;
        QVERIFY(server.Start(script));
        QDragAndDropLabel label;
        TWatch watch(label);
        auto data = UrlData(server.Url("/cover.png"));
        Drop(&label, data.get());
        // Long enough for the slowest row, the silent server, which has to run into the transfer
        // timeout first.
        QTRY_COMPARE_WITH_TIMEOUT(watch.pictures.size(), 1, 20000);
        QVERIFY(watch.pictures.first().isNull());
        QVERIFY2(std::any_of(watch.log.cbegin(), watch.log.cend(), [&](const QString& l) { return l.startsWith(reason); }),
                 qPrintable(watch.log.join('\n')));
        QVERIFY(label.DropImage().isNull());
        QVERIFY(!label.IsDownloading());
    }

    // A picture coded for the transfer though nothing was asked: the request
    // asks for the body as it is, so Qt decodes nothing and the length is
    // the body's own. A gzipped JPEG, whole or cut after half with its
    // length and closed, one gzipped before its chunking, and one chunked
    // twice under chunked named twice (which Qt decodes once) are refused
    // with their reason and only a null picture is sent, as for every
    // failed download. So is a picture whose Content-Length is no length
    // (Qt then reads it up to the close and reports no length), whole or
    // cut, and one cut short under its length repeated as a list.
    void codedPictureRefused_data()
    {
        // The numbers steer the test by ranges: 0 and 1 get a Content-Encoding header, 0 to 2 send
        // gzipped bytes, the rest the plain JPEG, and 5 to 7 end by the close. A new kind has to
        // fit these ranges.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason"); // %1: the size of the bytes sent whole, %2: its half
        QTest::newRow("gzip content coding, whole") << 0 << "Download failed: Unrequested content encoding (gzip)";
        // This and the next row both carry the gzip header. Whole, the coding is the reason; cut,
        // the missing bytes are reported instead, so the length takes precedence.
        QTest::newRow("gzip content coding, cut after half and closed")
            << 1 << "Download failed: Length mismatch: received %2 of %1 bytes";
        QTest::newRow("gzip, chunked transfer coding")
            << 2 << "Download failed: Unrequested transfer encoding (gzip, chunked)";
        QTest::newRow("chunked, chunked in one line, picture chunked twice")
            << 3 << "Download failed: Unrequested transfer encoding (chunked, chunked)";
        QTest::newRow("chunked in two lines, picture chunked twice")
            << 4 << "Download failed: Unrequested transfer encoding (chunked, chunked)";
        QTest::newRow("Content-Length 'N, N', cut after half and closed")
            << 5 << "Download failed: Length mismatch: received %2 of %1 bytes";
        QTest::newRow("Content-Length 'Nx', cut after half and closed")
            << 6 << "Download failed: Invalid content length (%1x)";
        QTest::newRow("Content-Length 'Nx', whole") << 7 << "Download failed: Invalid content length (%1x)";
    }
    void codedPictureRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        // -n leaves name and time out of the gzip header, so equal input gives equal bytes; -c
        // writes to standard output, from where the run's output is taken.
        const judges::TRun gzip = judges::Run("gzip", {"-n", "-c", mPhoto});
        JUDGE_VERIFY(gzip);
        const QByteArray bytes = kind < 3 ? gzip.Out : testfiles::ReadBytes(mPhoto);
        QVERIFY(bytes.size() > 10000);
        // Integer division: of 100001 bytes the half is 50000, and the expected text reads
        // "received 50000 of 100001 bytes".
        const QByteArray half = bytes.left(bytes.size() / 2);
        const QByteArray length = QByteArray::number(bytes.size());
        TExchange exchange;
        switch (kind) {
        case 0:
            exchange = TExchange::Ok(bytes);
            break;
        case 1:
            exchange = TExchange::Pieces({{half, 0}, {QByteArray(), 100}});
            exchange.AnnouncedLength = bytes.size();
            exchange.CloseAfter = true;
            break;
        case 2:
            exchange = TExchange::Pieces({{half, 0}, {bytes.mid(half.size()), 30}}, TExchange::TFraming::Chunked);
            exchange.TransferCodings = "gzip, chunked";
            break;
        case 3:
        case 4: {
            // Framed once here in chunks of 16384 bytes and once more by the responder's own
            // chunked framing. Removing one layer leaves chunk sizes mixed into the JPEG, so the
            // label has to refuse by the header. The split into two pieces ignores the inner chunk
            // borders.
            const QByteArray chunked = httptest::ChunkFramed(bytes, 0x4000);
            exchange = TExchange::Pieces({{chunked.left(chunked.size() / 2), 0}, {chunked.mid(chunked.size() / 2), 30}},
                                         TExchange::TFraming::Chunked);
            // Kind 3 names both codings in one header line, kind 4 adds a second line beside the
            // framing's own. The expected reason is the same for both, so repeated lines must be
            // joined with a comma before judging.
            if (kind == 3)
                exchange.TransferCodings = "chunked, chunked";
            else
                exchange.Headers.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
            break;
        }
        default:
            // The close ends the body, as Qt frames it without a length.
            exchange = TExchange::Pieces(kind == 7 ? QList<httptest::TBodyPiece>{{bytes, 0}}
                                                   : QList<httptest::TBodyPiece>{{half, 0}, {QByteArray(), 100}},
                                         TExchange::TFraming::CloseDelimited);
            // With 90000 bytes, kind 5 sends "90000, 90000" and kinds 6 and 7 send "90000x". Two
            // equal numbers still count as a length, so kind 5 fails for its missing half;
            // "90000x" is refused as a value even when every byte came.
            exchange.Headers.append(qMakePair(QByteArray("Content-Length"), kind == 5 ? length + ", " + length : length + "x"));
            break;
        }
        if (kind < 2)
            exchange.Headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        THttpResponder server;
        QVERIFY(server.Start({exchange.For("/photo.jpg")}));
        QDragAndDropLabel label;
        label.resize(160, 120);
        TWatch watch(label);
        auto data = UrlData(server.Url("/photo.jpg"));
        Drop(&label, data.get());
        QTRY_COMPARE_WITH_TIMEOUT(watch.pictures.size(), 1, 20000);
        // Plain replacement leaves reasons without a marker as they are, where QString::arg would
        // warn of a missing one.
        const QString want = QString(reason)
                                 .replace(QStringLiteral("%1"), QString::number(bytes.size()))
                                 .replace(QStringLiteral("%2"), QString::number(half.size()));
        QVERIFY2(watch.log.contains(want), qPrintable(watch.log.join('\n')));
        QVERIFY(watch.pictures.first().isNull());
        QVERIFY(label.DropImage().isNull());
        QVERIFY(!label.IsDownloading());
        // More than one request is allowed, but each one seen must have asked for the body
        // uncoded.
        QVERIFY(server.RequestCount() >= 1);
        for (const httptest::TRecordedRequest& request : server.Requests())
            QCOMPARE(request.Values("Accept-Encoding"), QList<QByteArray>{"identity"});
    }

    // An https server that offers HTTP/2 beside HTTP/1.1 and cuts the
    // picture after half, over HTTP/2 by a reset of its stream, over
    // HTTP/1.1 by a reset of the connection: the label asks over HTTP/1.1,
    // and refuses the picture for its length (or as cut short, without one);
    // a whole picture still comes.
    void http2ServerCutsPicture_data()
    {
        QTest::addColumn<bool>("length");
        QTest::addColumn<bool>("cut");
        QTest::newRow("whole") << true << false;
        QTest::newRow("cut, length announced") << true << true;
        QTest::newRow("cut, no length") << false << true;
    }
    void http2ServerCutsPicture()
    {
        QFETCH(bool, length);
        QFETCH(bool, cut);
        const QByteArray photo = testfiles::ReadBytes(mPhoto);
        QVERIFY(photo.size() > 10000);
        // The default configuration belongs to the whole process. The guard puts it back on every
        // way out, including a failed check that returns early; otherwise selfSignedHttps, which
        // needs this certificate to be unknown, would find it accepted.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });
        QSslConfiguration client = before;
        client.addCaCertificate(mTls.localCertificate());
        QSslConfiguration::setDefaultConfiguration(client);
        const int half = int(photo.size() / 2);
        // -1 means no cut. Otherwise the stream breaks off after half the bytes, with the internal
        // error code for the HTTP/2 reset.
        httptest::TH2Route route{"/photo.jpg", 200, photo, length, cut ? half : -1, httptest::kH2InternalError, {}};
        httptest::TH2Responder server;
        QString error;
        QVERIFY2(server.Start({route}, mCertificate, &error), qPrintable(error));
        QDragAndDropLabel label;
        label.resize(160, 120);
        TWatch watch(label);
        auto data = UrlData(QUrl(server.UrlText("/photo.jpg")));
        Drop(&label, data.get());
        QTRY_COMPARE_WITH_TIMEOUT(watch.pictures.size(), 1, 20000);
        if (cut) {
            // With a length the label can name both numbers; without one it knows just how much
            // came, so the text differs.
            const QString want = length ? QStringLiteral("Download failed: Length mismatch: received %1 of %2 bytes")
                                              .arg(half)
                                              .arg(photo.size())
                                        : QStringLiteral("Download failed: Body cut short after %1 bytes").arg(half);
            QVERIFY2(watch.log.contains(want), qPrintable(watch.log.join('\n')));
            QVERIFY(watch.pictures.first().isNull());
            QVERIFY(label.DropImage().isNull());
        } else {
            QCOMPARE(watch.pictures.first().size(), QSize(640, 480));
        }
        // One entry exactly: asked over HTTP/1.1 though HTTP/2 was on offer, with the identity
        // coding, and not asked again after the cut.
        QCOMPARE(server.Requests(), QStringList{"http/1.1 /photo.jpg identity"});
    }

    // A body that never ends, without a length, while this thread is held
    // busy (as by a long scan): the process holds no more than the limit and
    // a small margin, and once the thread is free the download ends with its
    // error. Held until the server has sent three times the limit, or until
    // it can send nothing more for two seconds (the client no longer takes
    // bytes).
    void endlessBodyWhileBusy()
    {
        const QByteArray timeout = qgetenv("TARNWELL_NET_TIMEOUT_MS");
        // No transfer timeout may end the download while the thread is held.
        qputenv("TARNWELL_NET_TIMEOUT_MS", "120000");
        // Armed after the change but before the first check that can return early, so later tests
        // get the short timeout back.
        const auto restore = qScopeGuard([&] { qputenv("TARNWELL_NET_TIMEOUT_MS", timeout); });
        THttpResponder server;
        QVERIFY(server.Start({TExchange::EndlessChunks(QByteArray(64 * 1024, 'x'))}));
        QDragAndDropLabel label;
        TWatch watch(label);
        // Taken before the drop, so that the difference to the peak covers the download's growth
        // and not what the process already held.
        const qint64 before = ResidentBytes();
        QVERIFY(before > 0);
        qint64 peak = before;
        auto data = UrlData(server.Url("/cover.png"));
        Drop(&label, data.get());
        // The last run of the event loop before the hold. Without it the request would not have
        // gone out, and the loop below would measure an idle server.
        QTRY_COMPARE_WITH_TIMEOUT(server.RequestCount(), 1, 10000);

        const qint64 limit = QDragAndDropLabel::MaxPictureBytes;
        QElapsedTimer still;
        still.start();
        qint64 sent = server.EndlessBytesWritten();
        // Sleeping without handling events is what holds the thread: the label cannot react here,
        // so any bound on memory must come from the network side taking no more bytes. Memory is
        // sampled every 20 ms, since the peak may lie in the middle.
        while (sent < 3 * limit && still.elapsed() < 2000) {
            QThread::msleep(20);
            peak = qMax(peak, ResidentBytes());
            const qint64 now = server.EndlessBytesWritten();
            // The clock restarts whenever the count has moved, so the 2000 ms measure a standstill
            // and not the total time.
            if (now != sent)
                still.restart();
            sent = now;
        }
        QElapsedTimer t;
        t.start();
        // Written out instead of using the waiting macro because memory must be sampled here as
        // well: once events run again, the held bytes are handed on and could be copied.
        while (watch.pictures.isEmpty() && t.elapsed() < 60000) {
            QTest::qWait(10);
            peak = qMax(peak, ResidentBytes());
        }
        QCOMPARE(watch.pictures.size(), 1);
        QVERIFY(watch.pictures.first().isNull());
        QVERIFY2(watch.log.contains(QStringLiteral("Download larger than 33554432 bytes")),
                 qPrintable(watch.log.join('\n')));
        QVERIFY(!label.IsDownloading());
        // With a limit of 33554432 bytes the growth must stay under 48 MiB, while the server tries
        // to send 96 MiB. Buffering without a bound would go well past that.
        const qint64 margin = 16 * 1024 * 1024;
        QVERIFY2(peak - before < limit + margin,
                 qPrintable(QStringLiteral("grew by %1 MiB; the server sent %2 MiB")
                                .arg((peak - before) / (1024 * 1024))
                                .arg(sent / (1024 * 1024))));
    }

    // A second drop during a slow download: only its picture arrives.
    void secondDropWins()
    {
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Pieces({{PngBytes(Picture(10, 10)), 1500}}).For("/slow.png"),
                              TExchange::Ok(PngBytes(Picture(20, 20))).For("/fast.png")}));
        QDragAndDropLabel label;
        TWatch watch(label);
        auto slow = UrlData(server.Url("/slow.png"));
        Drop(&label, slow.get());
        // The second drop has to meet a download that is really under way, so the first request
        // must have reached the server.
        QTRY_COMPARE_WITH_TIMEOUT(server.RequestCount(), 1, 10000);
        auto fast = UrlData(server.Url("/fast.png"));
        Drop(&label, fast.get());
        QTRY_COMPARE_WITH_TIMEOUT(watch.pictures.size(), 1, 10000);
        QCOMPARE(watch.pictures.first().size(), QSize(20, 20));
        // Outlasts the 1500 ms delay of the slow picture, so a late arrival would be counted. The
        // replaced download must not emit a null picture either.
        QTest::qWait(1800);
        QCOMPARE(watch.pictures.size(), 1);
    }

    // The window closed during a download: the label goes, the reply with it.
    void labelDeletedDuringDownload()
    {
        THttpResponder server;
        QVERIFY(server.Start({TExchange::Pieces({{PngBytes(Picture(10, 10)), 800}})}));
        auto* label = new QDragAndDropLabel;
        int pictures = 0;
        // A bare counter is enough, as no picture at all may come. The connection ends with the
        // label, before the local counter goes out of scope.
        connect(label, &QDragAndDropLabel::PictureUpdated, this, [&pictures] { ++pictures; });
        auto data = UrlData(server.Url("/cover.png"));
        Drop(label, data.get());
        QTRY_COMPARE_WITH_TIMEOUT(server.RequestCount(), 1, 10000);
        delete label;
        // Longer than the 800 ms delay of the body, so the answer falls due after the label is
        // gone; a reply that outlived it would act in this time.
        QTest::qWait(1200);
        QCOMPARE(pictures, 0);
    }

    void selfSignedHttps()
    {
        THttpResponder server;
        // The same certificate as in the HTTP/2 test, but here nothing adds it to the CA list, so
        // the handshake has to fail and no picture may be taken from this server.
        QVERIFY(server.StartTls({TExchange::Ok(PngBytes(Picture(10, 10)))}, mTls));
        QDragAndDropLabel label;
        TWatch watch(label);
        auto data = UrlData(server.Url("/cover.png"));
        Drop(&label, data.get());
        QTRY_COMPARE_WITH_TIMEOUT(watch.pictures.size(), 1, 10000);
        QVERIFY(watch.pictures.first().isNull());
        // Both must happen: the null picture as for other failures, and a log line naming the SSL
        // error. The rest of the line is Qt's wording and left open.
        QVERIFY2(std::any_of(watch.log.cbegin(), watch.log.cend(),
                             [](const QString& l) { return l.startsWith(QStringLiteral("SSL error: ")); }),
                 qPrintable(watch.log.join('\n')));
        QVERIFY(label.DropImage().isNull());
    }
};

// The include after this line is needed because a Q_OBJECT class defined in a .cpp file has its
// generated code compiled as part of that same file.
TARNWELL_GUI_TEST_MAIN(TstAppMetadataDropLabel)
#include "tst_app_metadata_droplabel.moc"
