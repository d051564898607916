/*
 * Picks the file names out of a command line and queues one file-open event for each on the
 * receiver.
 */
#include "platform/desktopopen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QUrl>

QStringList CommandLineFiles(const QStringList& arguments)
{
    QStringList files;
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.isEmpty())
            continue;
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')))
            continue;
        QString path = argument;
        if (argument.contains(QLatin1String("://"))) {
            const QUrl url(argument);
            if (!url.isLocalFile())
                continue;
            path = url.toLocalFile();
        }
        files.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    }
    return files;
}

void PostCommandLineFileOpens(QObject* receiver, const QStringList& arguments)
{
    // The event queue takes ownership of a posted event and deletes it, hence the heap object.
    for (const QString& file : CommandLineFiles(arguments))
        QCoreApplication::postEvent(receiver, new QFileOpenEvent(file));
}
