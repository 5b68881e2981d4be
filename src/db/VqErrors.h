#pragma once

#include <QString>
#include <stdexcept>

// Root of every exception the program raises. The message is kept as QString so texts with
// non-ASCII characters survive; what() gives it as UTF-8.
class EVqError : public std::runtime_error {
public:
    explicit EVqError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A failed connection, statement or dataset operation.
class EDatabaseError : public EVqError {
public:
    using EVqError::EVqError;
};

// Ends an operation quietly after its handler has told the user why (a before-post check that
// refuses a row); whoever catches it shows nothing more.
class EAbort : public EVqError {
public:
    EAbort() : EVqError(QString()) {}
};
