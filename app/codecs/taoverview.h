#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>

// What a media probe's text says about one file: the stream's rate, bits
// and channels, the duration and the input's own tags. -1 and empty when
// not found.
struct TMediaProbeInfo
{
    double Duration_s = -1.0;
    qint32 SampleRate = -1;
    qint32 BitsPerSample = -1;
    qint32 Channels = -1;
    QString Album;
    QString AlbumArtist;
    QString Date;
    QString Artist;
    QString Title;
    qint32 Track = -1;
    qint32 TrackTotal = -1;
    qint32 Disc = -1;
    qint32 DiscTotal = -1;
};

// Reads ffmpeg's description of its input ("ffmpeg -i file"), line by line:
// - tags only inside the input's own "Metadata:" block (the lines indented
//   below it, before the duration line), the key before the first ":"
//   compared whole, the value everything after it, trimmed;
// - the duration from the first line holding durationMarker ("Duration: ")
//   up to durationEnd (","), "H:M:S" with an optional fraction;
// - rate, bits and channels from the first line holding streamMarker
//   ("Stream #") and "Audio:", up to streamEnd: the part after its third
//   ":" split at ",": "44100 Hz", "(24 bit)", a layout name (mono 1, stereo
//   2, 2.1 3, quad 4, 5.0 5, 5.1 and 5.1(side) 6, 6.1 7, 7.1 8) or
//   "N channels". A marker at the very start of the text is not taken.
// Any text gives fields only from lines of that form.
TMediaProbeInfo ParseMediaProbeText(const QString& text, const QString& durationMarker = QStringLiteral("Duration: "),
                                    const QString& durationEnd = QStringLiteral(","),
                                    const QString& streamMarker = QStringLiteral("Stream #"),
                                    const QString& streamEnd = QStringLiteral("\n"));

// The media probe: runs a scan tool (ffmpeg) on a file the program cannot
// read itself, M4A, through a TConvertFile that collects its text, and
// parses that text; the tool also writes the cover into a picture file in
// WorkDir, which is read and deleted. Construct, Create(request), ReadFile,
// read the result members, Destroy. Runs in the caller's thread.
class TAOverview : public QObject
{
    Q_OBJECT

public:
    struct TParams
    {
        QString FileName;
        QString WorkDir;     // the picture file and the tool's working folder
        QString ExeName;
        QString Params;      // e.g. " -i %inputfile% %metadataartworkfilef%"
        QString DurationMarker = QStringLiteral("Duration: ");
        QString DurationEndMarker = QStringLiteral(",");
        QString StreamMarker = QStringLiteral("Stream #");
        QString StreamEndMarker = QStringLiteral("\n");
    };

    explicit TAOverview(QObject* parent = nullptr);
    ~TAOverview() override;

    bool Create(TParams& params);
    bool Destroy();
    void ResetInformation();
    // True when a rate and a channel count of at least 1 and a duration
    // above 0 were read from an MP4-family file; the results are reset
    // first and stay reset on failure.
    bool ReadFile();

    // The value of the first "name : value" line of the text (split at the
    // first ":"), trimmed; empty when there is none.
    static QString ReadMetadataField(QString text, QString name, QString end);
    // "3/12" gives 3 and 12, "3" gives 3 (total unchanged); a part that is
    // no number gives -1.
    static void DecodeTrack(int& n, int& total, QString text);

    double mDuration_s = -1.0;
    double mDuration_samples = -1.0;
    qint32 mSampleRate = -1;
    qint32 mBitsPerSample = -1;
    qint32 mChannels = -1;
    QString mAlbum;
    QString mAlbumArtist;
    QString mDate;
    QString mArtist;
    QString mTitle;
    qint32 mTrack = -1;
    qint32 mTrackTotal = -1;
    qint32 mDisc = -1;
    qint32 mDiscTotal = -1;
    QImage mArtwork;

signals:
    void LogMessage(QString Message, QDateTime DateTime);

public slots:
    void onLogMessage(QString Message, QDateTime DateTime);

private:
    TParams mParams;
    bool mCreated = false;
};
