#pragma once

#include <QObject>
#include <QString>

// Hint texts shown by the window; the class is only the translation context
// "THelpMess" of its texts.
class THelpMess : public QObject
{
    Q_OBJECT

public:
    // HTML: where a CD rip wants an absolute output folder, with an example
    // path, and how to get a folder named after the CD.
    static QString ForCDNeedAbsolutePath();
};
