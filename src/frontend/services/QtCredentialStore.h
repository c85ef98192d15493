#pragma once

#include "engine/services/ICredentialStore.h"
#include "engine/services/MemoryCredentialStore.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <string_view>

namespace QKeychain {
class Job;
}

namespace tarvisk::frontend {

// Secrets in the platform keychain through QtKeychain, under the keychain service `service`.
//
// The keychain works asynchronously and so does this store: nothing waits. Requests run one at a
// time in the order made (a removal is a read and then a delete, and a later Set must not slip in
// between); each answer reaches its callback from the main loop, never from inside the request.
//
// Where there is no keychain (no session bus on a headless machine, no secret service on the bus, or
// the keychain reports no backend) the store says so once in the log and from then on keeps the
// secrets in a MemoryCredentialStore for the run; those answers come before the request returns.
// Requests still waiting when the store is destroyed are dropped without an answer.
// Secrets are stored as UTF-8 text where they are valid UTF-8, as bytes otherwise.
class QtCredentialStore final : public QObject, public engine::ICredentialStore {
    Q_OBJECT

public:
    explicit QtCredentialStore(QString service = QStringLiteral("tarvisk"), QObject* parent = nullptr);
    ~QtCredentialStore() override;

    // True once the secrets live in memory only.
    bool IsMemoryOnly() const { return memoryOnly; }

    void Get(const std::string& key, Callback done) override;
    void Set(const std::string& key, const std::string& secret, Callback done) override;
    void Remove(const std::string& key, Callback done) override;

private:
    enum class Kind { Get, Set, Remove };

    struct Request {
        Kind kind = Kind::Get;
        std::string key;
        std::string secret;
        Callback done;
    };

    struct JobOutcome {
        int error = 0;  // QKeychain::Error
        QString errorText;
        QByteArray data;  // reads only
    };

    void Enqueue(Request request);
    void StartFront();
    void Run(QKeychain::Job* job, std::function<void(const JobOutcome&)> next);
    // Answers the front request from a keychain outcome, or moves to memory when there is no keychain.
    void Conclude(const JobOutcome& outcome, Result onSuccess);
    void Finish(Result result);
    void FallBackToMemory(std::string_view reason);
    void AnswerFromMemory(Request request);

    QString service;
    bool memoryOnly = false;
    engine::MemoryCredentialStore memory;
    std::deque<Request> queue;  // the front one is running
};

}  // namespace tarvisk::frontend
