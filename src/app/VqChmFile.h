#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct chmFile;

// One entry of a contents (.hhc) or index (.hhk) sitemap: its caption, the page inside the help
// file, and its depth in the nested lists (0 at the top).
struct TVqSitemapEntry {
    QString Name;
    QString Local;
    int Level = 0;
};

// A compiled HTML help file opened read-only. Paths inside it are given from its root, with or
// without the leading slash, and compare without regard to case.
class TVqChmFile {
public:
    // Raises EVqError "The help file F could not be read." when the file cannot be opened.
    explicit TVqChmFile(const QString& AFileName);
    ~TVqChmFile();
    TVqChmFile(const TVqChmFile&) = delete;
    TVqChmFile& operator=(const TVqChmFile&) = delete;

    // The content of the object at APath; empty when the file has none there.
    QByteArray Read(const QString& APath) const;
    // The paths of every HTML page in the file, from its root.
    QStringList Pages() const;

    // What the compiler recorded in the file's system object; empty when it recorded nothing.
    const QString& Title() const { return FTitle; }
    // The contents and index sitemaps: the recorded ones, else the first of that extension.
    const QString& ContentsFile() const { return FContentsFile; }
    const QString& IndexFile() const { return FIndexFile; }

private:
    void ReadSystemObject();
    QStringList ObjectPaths() const;

    struct chmFile* FFile;
    QString FTitle;
    QString FContentsFile;
    QString FIndexFile;
};

// The entries of a sitemap, in document order: every <OBJECT type="text/sitemap"> with its first
// "Name" and "Local" parameters, its level from the <UL> lists around it.
QList<TVqSitemapEntry> ParseSitemap(const QByteArray& AHtml);
// The text of a page's <TITLE>, white space simplified; empty when it has none.
QString HtmlTitle(const QByteArray& AHtml);
