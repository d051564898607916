// Stand-in until the program start is built: it checks that the window
// libraries link and start, and says that the window is not built yet.

#include <QApplication>
#include <QIcon>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/new/prefix1/Halvard.ico")));
    QTextStream(stderr) << "Tarnwell: the main window is not part of this build yet.\n";
    return 0;
}
