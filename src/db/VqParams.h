#pragma once

#include <QList>
#include <QString>
#include <QVariant>

enum class TVqParamDirection { pdInput, pdOutput, pdInputOutput, pdResult };

// A named statement or routine parameter. Names match without regard to case.
class TVqParam {
public:
    TVqParam() = default;
    TVqParam(const QString& AName, TVqParamDirection ADirection = TVqParamDirection::pdInput,
             QMetaType::Type ADataType = QMetaType::UnknownType, int ASize = 0)
        : FName(AName), FDirection(ADirection), FDataType(ADataType), FSize(ASize) {}

    const QString& Name() const { return FName; }
    TVqParamDirection Direction() const { return FDirection; }
    void SetDirection(TVqParamDirection ADirection) { FDirection = ADirection; }
    QMetaType::Type DataType() const { return FDataType; }
    void SetDataType(QMetaType::Type AType) { FDataType = AType; }
    int Size() const { return FSize; }
    // An input that a routine cannot run without.
    bool Required() const { return FRequired; }
    TVqParam& SetRequired(bool AValue) {
        FRequired = AValue;
        return *this;
    }

    const QVariant& Value() const { return FValue; }
    void SetValue(const QVariant& AValue) { FValue = AValue; }
    bool IsNull() const { return FValue.isNull(); }
    void Clear() { FValue = QVariant(); }
    QString AsString() const { return FValue.toString(); }
    int AsInteger() const { return FValue.toInt(); }
    bool AsBoolean() const { return FValue.toBool(); }

private:
    QString FName;
    TVqParamDirection FDirection = TVqParamDirection::pdInput;
    QMetaType::Type FDataType = QMetaType::UnknownType;
    int FSize = 0;
    bool FRequired = false;
    QVariant FValue;
};

class TVqParams {
public:
    int Count() const { return int(FItems.size()); }
    TVqParam& operator[](int AIndex) { return FItems[AIndex]; }
    const TVqParam& operator[](int AIndex) const { return FItems[AIndex]; }
    TVqParam* FindParam(const QString& AName);
    const TVqParam* FindParam(const QString& AName) const;
    // Raises "Parameter 'X' not found" when there is none.
    TVqParam& ParamByName(const QString& AName);
    TVqParam& Add(const TVqParam& AParam);
    void Clear() { FItems.clear(); }

    // Keeps the values of parameters whose names stay, drops the others, adds new ones in order.
    void Rebuild(const QStringList& ANames);

private:
    QList<TVqParam> FItems;
};
