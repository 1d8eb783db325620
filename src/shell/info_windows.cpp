/*
 * Implements the About and Computer Info dialogs. AboutWindow shows the name, the version
 * (QUELTA_VERSION, or "0.0.0" if the build does not define it) and the Qt version, and it can
 * dismiss itself. closeAfter stores a delay, showEvent starts a single-shot timer with it, and
 * hideEvent stops the timer and clears the delay, so each delay covers one showing.
 * ComputerInfoWindow rebuilds its two-column list each time it is shown, using the groups that
 * collect() gathers from /proc/meminfo, QSysInfo, the application's paths, the standard folders
 * and the mounted volumes.
 */
#include "shell/info_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#ifndef QUELTA_VERSION
// The fallback appears both in the About text and in Computer Info's "Program" row.
#define QUELTA_VERSION "0.0.0"
#endif

namespace quelta::shell {

namespace {

// One decimal place, with the unit chosen by size; in Qt's default IEC format 1536 bytes reads
// "1.5 KiB".
QString bytesText(qint64 bytes) { return QLocale::system().formattedDataSize(bytes, 1); }

// Total and available memory from /proc/meminfo (kB).
QPair<qint64, qint64> memory() {
    // A value of -1 means "not found": if the file cannot be opened or a key is absent, the caller
    // shows "unknown".
    QFile f(QStringLiteral("/proc/meminfo"));
    qint64 total = -1, available = -1;
    if (!f.open(QIODevice::ReadOnly)) return {total, available};
    for (const QByteArray& line : f.readAll().split('\n')) {
        // simplified() collapses the padding, so "MemTotal:    16000 kB" splits into "MemTotal:",
        // "16000", "kB"; parts[1] is in kB, and times 1024 that gives 16384000 bytes. A number
        // that does not parse gives 0, not -1.
        const auto parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        if (parts[0] == "MemTotal:") total = parts[1].toLongLong() * 1024;
        if (parts[0] == "MemAvailable:") available = parts[1].toLongLong() * 1024;
    }
    return {total, available};
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("About Quelta Studio"));
    setModal(true);
    auto* title = new QLabel(QStringLiteral("Quelta Studio"), this);
    QFont big = title->font();
    // The title font is 1.8 times the label's default size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("AboutText"));
    text->setWordWrap(true);
    text->setText(QStringLiteral("<p>Version %1</p>"
                                 "<p>A workbench for building and running system-dynamics models: text models, "
                                 "simulation schemes, result tables and graphs.</p>"
                                 "<p>Released under the MIT License. The program comes with no warranty.</p>"
                                 "<p>Built with Qt %2.</p>")
                      .arg(QStringLiteral(QUELTA_VERSION), QString::fromLatin1(qVersion())));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(OKButton);
    layout->addLayout(row);
    setMinimumWidth(380);
    // The timer is owned by the dialog; its timeout accepts the dialog exactly as OK does.
    autoClose_ = new QTimer(this);
    autoClose_->setSingleShot(true);
    connect(autoClose_, &QTimer::timeout, this, &QDialog::accept);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// This only stores the delay, which takes effect at the next showEvent; zero or a negative value
// means no automatic close.
void AboutWindow::closeAfter(int ms) { autoCloseMs_ = ms; }

void AboutWindow::showEvent(QShowEvent* e) {
    if (autoCloseMs_ > 0) autoClose_->start(autoCloseMs_);
    QDialog::showEvent(e);
}

void AboutWindow::hideEvent(QHideEvent* e) {
    autoClose_->stop();
    // After any hide the delay is cleared, so a later manual showing of About stays up until
    // dismissed unless closeAfter is called again first.
    autoCloseMs_ = 0;
    QDialog::hideEvent(e);
}

ComputerInfoWindow::ComputerInfoWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ComputerInfoWindow"));
    setWindowTitle(QStringLiteral("Quelta - Computer Info"));
    setModal(true);
    InfoTree = new QTreeWidget(this);
    InfoTree->setColumnCount(2);
    InfoTree->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
    // Group headers and their rows are all top-level items, so branch decorations would only waste
    // indentation.
    InfoTree->setRootIsDecorated(false);
    InfoTree->setAlternatingRowColors(true);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InfoTree);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(OKButton);
    layout->addLayout(row);
    resize(620, 460);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Static and independent of the widget; it returns the groups Memory, System, Program, Folders and
// Drives, read fresh on each call.
ComputerInfoWindow::Facts ComputerInfoWindow::collect() {
    Facts facts;
    const auto [total, available] = memory();
    facts.append({QStringLiteral("Memory"),
                  {{QStringLiteral("Physical memory"), total < 0 ? QStringLiteral("unknown") : bytesText(total)},
                   {QStringLiteral("Available memory"),
                    available < 0 ? QStringLiteral("unknown") : bytesText(available)}}});
    facts.append({QStringLiteral("System"),
                  {{QStringLiteral("Operating system"), QSysInfo::prettyProductName()},
                   {QStringLiteral("Kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()},
                   {QStringLiteral("Processor architecture"), QSysInfo::currentCpuArchitecture()},
                   {QStringLiteral("Computer name"), QSysInfo::machineHostName()}}});
    facts.append({QStringLiteral("Program"),
                  {{QStringLiteral("Program"), QStringLiteral("Quelta Studio ") + QStringLiteral(QUELTA_VERSION)},
                   {QStringLiteral("Program file"), QDir::toNativeSeparators(QCoreApplication::applicationFilePath())},
                   {QStringLiteral("Program folder"), QDir::toNativeSeparators(QCoreApplication::applicationDirPath())},
                   {QStringLiteral("Qt version"), QString::fromLatin1(qVersion())}}});
    facts.append({QStringLiteral("Folders"),
                  {{QStringLiteral("Home folder"), QDir::toNativeSeparators(QDir::homePath())},
                   {QStringLiteral("Temporary folder"), QDir::toNativeSeparators(QDir::tempPath())},
                   {QStringLiteral("Current folder"), QDir::toNativeSeparators(QDir::currentPath())}}});
    QList<QPair<QString, QString>> drives;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        // Volumes that are invalid or not ready are skipped; if none remain, the Drives group is
        // still appended below, with no rows.
        if (!v.isValid() || !v.isReady()) continue;
        drives.append({v.rootPath(), QStringLiteral("%1 free of %2 (%3)")
                                         .arg(bytesText(v.bytesAvailable()), bytesText(v.bytesTotal()),
                                              QString::fromLatin1(v.fileSystemType()))});
    }
    facts.append({QStringLiteral("Drives"), drives});
    return facts;
}

void ComputerInfoWindow::refresh() {
    // Clearing first makes each refresh replace the list instead of appending to it.
    InfoTree->clear();
    for (const auto& [group, items] : collect()) {
        auto* head = new QTreeWidgetItem(InfoTree, {group});
        QFont f = head->font(0);
        f.setBold(true);
        head->setFont(0, f);
        // The bold header spans both columns; its rows follow as siblings, indented by two spaces
        // in the name rather than nested.
        head->setFirstColumnSpanned(true);
        for (const auto& [name, value] : items) new QTreeWidgetItem(InfoTree, {QStringLiteral("  ") + name, value});
    }
    // Sized after filling, so the longest indented name fits.
    InfoTree->resizeColumnToContents(0);
}

void ComputerInfoWindow::showEvent(QShowEvent* e) {
    // Refilled before the base showEvent, so the values are current every time the window opens.
    refresh();
    QDialog::showEvent(e);
}

}  // namespace quelta::shell
