// Every signal and slot that the window connects by name, or that the form
// binds by object name, resolves through the meta-object system by its
// exact signature: one table of the signatures as the design writes them,
// normalised here, so a string connect made later cannot fail at run time.

#include "app/input/convertinputgroup.h"
#include "app/input/tcheckbeforeconvert.h"
#include "app/input/tdirfilescaner.h"
#include "app/metadata/qdraganddroplabel.h"
#include "app/metadata/tscanmetadata.h"
#include "app/tools/tdownloadfile.h"
#include "app/tools/tupdater.h"
#include "engine/tconvthread.h"

#include <QMetaMethod>
#include <QTest>

namespace {

struct TSignature
{
    const QMetaObject* Class;
    QMetaMethod::MethodType Kind;
    const char* Text;  // as the design writes it
};

constexpr auto Signal = QMetaMethod::Signal;
constexpr auto Slot = QMetaMethod::Slot;

const TSignature kSignatures[] = {
    // The conversion worker.
    {&TConvThread::staticMetaObject, Signal, "AppearDomainAlbumData(const TDomainAlbumData&)"},
    {&TConvThread::staticMetaObject, Signal,
     "sigCDRipresult(QString, quint64, quint64, quint64, bool, TCDErrorDisplay)"},
    {&TConvThread::staticMetaObject, Signal, "sigLowDiskSpace(bool, QString)"},
    {&TConvThread::staticMetaObject, Signal, "SelectDBMetadataEntry(qint32 *, QList<TDomainAlbumData> &)"},
    {&TConvThread::staticMetaObject, Signal, "sigProcess(void *, int, long, int)"},
    {&TConvThread::staticMetaObject, Signal, "onMessage(QString, int, bool)"},
    {&TConvThread::staticMetaObject, Signal, "onLogMessage(QString,QDateTime)"},
    {&TConvThread::staticMetaObject, Signal, "ProgressClbk(qint64, qint64, QString)"},
    {&TConvThread::staticMetaObject, Signal, "sigMeasuredFile(TMeasurements)"},
    {&TConvThread::staticMetaObject, Slot, "onAppearDomainAlbumData(const TDomainAlbumData&)"},
    // Input.
    {&TDirFileScaner::staticMetaObject, Signal, "onLogMessage(QString, QDateTime)"},
    {&TDirFileScaner::staticMetaObject, Signal, "Processing(quint64)"},
    {&TDirFileScaner::staticMetaObject, Signal, "Processed(QString, QStringList, QStringList, bool)"},
    {&TCheckBeforeConvert::staticMetaObject, Signal, "Processing(int)"},
    {&TCheckBeforeConvert::staticMetaObject, Signal,
     "FilesPreProcessed(QStringList, bool, bool, bool, bool, qint64, qint64, qint64)"},
    {&ConvertInputGroup::staticMetaObject, Signal, "LogMessage(QString, QDateTime)"},
    {&ConvertInputGroup::staticMetaObject, Signal,
     "AppendToInputFilesList(const QStringList&, const QStringList&, const QList<TCuttedFiles>&)"},
    {&ConvertInputGroup::staticMetaObject, Signal, "StartConvert()"},
    {&ConvertInputGroup::staticMetaObject, Signal, "sigLowDiskSpace(bool, QString)"},
    {&ConvertInputGroup::staticMetaObject, Signal, "sigTerminate()"},
    {&ConvertInputGroup::staticMetaObject, Slot, "onLogMessage(QString, QDateTime)"},
    // Metadata.
    {&TScanMetaData::staticMetaObject, Signal, "LogMessage_sig(QString, QDateTime)"},
    {&TScanMetaData::staticMetaObject, Signal, "Scanned_sig()"},
    {&TScanMetaData::staticMetaObject, Signal, "Scanned_progress_perc_sig(float)"},
    {&QDragAndDropLabel::staticMetaObject, Signal, "PictureUpdated(QImage &, QString)"},
    // Updates.
    {&TDownloadFile::staticMetaObject, Signal, "DownloadFinished(bool, QString)"},
    {&TDownloadFile::staticMetaObject, Signal, "DownloadProgress(qint64, qint64)"},
    {&TDownloadFile::staticMetaObject, Signal, "ErrorAppear(QString)"},
    {&TUpdater::staticMetaObject, Slot, "onStartDownloadInstaller(bool)"},
    {&TUpdater::staticMetaObject, Signal, "ResultInfoRequest(QString)"},
    {&TUpdater::staticMetaObject, Signal, "ResultVersionRequest(QString, QString, QString, QString)"},
    {&TUpdater::staticMetaObject, Signal, "ResultDownloadInstaller(QString, QString)"},
    {&TUpdater::staticMetaObject, Signal, "DownloadProgress(qint64, qint64, bool)"},
    {&TUpdater::staticMetaObject, Signal, "LogMessage(QString, QDateTime)"},
};

} // namespace

Q_DECLARE_METATYPE(const QMetaObject*)
Q_DECLARE_METATYPE(QMetaMethod::MethodType)

class TstAppSignatures : public QObject
{
    Q_OBJECT

private slots:
    void resolves_data()
    {
        QTest::addColumn<const QMetaObject*>("metaObject");
        QTest::addColumn<QMetaMethod::MethodType>("kind");
        QTest::addColumn<QByteArray>("signature");
        for (const TSignature& s : kSignatures)
            QTest::addRow("%s::%s", s.Class->className(), s.Text) << s.Class << s.Kind << QByteArray(s.Text);
    }
    void resolves()
    {
        QFETCH(const QMetaObject*, metaObject);
        QFETCH(QMetaMethod::MethodType, kind);
        QFETCH(QByteArray, signature);
        const QByteArray normalised = QMetaObject::normalizedSignature(signature.constData());
        const int index = kind == QMetaMethod::Signal ? metaObject->indexOfSignal(normalised.constData())
                                                      : metaObject->indexOfSlot(normalised.constData());
        QVERIFY2(index >= 0, normalised.constData());
        const QMetaMethod method = metaObject->method(index);
        QCOMPARE(method.methodType(), kind);
        // Every argument passed by value is known to the meta-type system,
        // so a queued delivery can copy it. Arguments by reference are only
        // ever delivered directly or through a blocking connection, which
        // copies nothing.
        for (int i = 0; i < method.parameterCount(); ++i) {
            if (method.parameterTypes().at(i).endsWith('&'))
                continue;
            QVERIFY2(method.parameterMetaType(i).isValid(),
                     qPrintable(QStringLiteral("argument %1 of %2").arg(i).arg(QString::fromLatin1(normalised))));
        }
    }
};

QTEST_GUILESS_MAIN(TstAppSignatures)
#include "tst_app_signatures.moc"
