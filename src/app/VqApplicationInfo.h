#pragma once

#include <QString>
#include <QStringList>

// What the program says about itself beyond its version information: names, report numbering
// and help file. Every field starts empty; readers fall back to the version information.
class TVqApplicationInfo {
public:
    const QString& LongName() const { return FLongName; }
    void SetLongName(const QString& AValue) { FLongName = AValue; }
    const QString& ShortName() const { return FShortName; }
    void SetShortName(const QString& AValue) { FShortName = AValue; }
    int Variation() const { return FVariation; }
    void SetVariation(int AValue) { FVariation = AValue; }
    const QString& LongGroupName() const { return FLongGroupName; }
    void SetLongGroupName(const QString& AValue) { FLongGroupName = AValue; }
    const QString& ShortGroupName() const { return FShortGroupName; }
    void SetShortGroupName(const QString& AValue) { FShortGroupName = AValue; }
    const QString& ReportNumberPrefix() const { return FReportNumberPrefix; }
    void SetReportNumberPrefix(const QString& AValue) { FReportNumberPrefix = AValue; }
    const QString& ReportTypeName() const { return FReportTypeName; }
    void SetReportTypeName(const QString& AValue) { FReportTypeName = AValue; }
    const QString& HelpFileName() const { return FHelpFileName; }
    void SetHelpFileName(const QString& AValue) { FHelpFileName = AValue; }
    const QStringList& ConfigStrings() const { return FConfigStrings; }
    void SetConfigStrings(const QStringList& AValue) { FConfigStrings = AValue; }

private:
    QString FLongName;
    QString FShortName;
    int FVariation = 0;
    QString FLongGroupName;
    QString FShortGroupName;
    QString FReportNumberPrefix;
    QString FReportTypeName;
    QString FHelpFileName;
    QStringList FConfigStrings;
};

// The process's application information, made on first use and freed at exit.
TVqApplicationInfo& VqApplicationInfo();
