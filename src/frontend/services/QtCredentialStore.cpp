#include "frontend/services/QtCredentialStore.h"

#include "engine/log/Log.h"

#include <qt6keychain/keychain.h>

#ifdef QT_DBUS_LIB
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

#include <QMetaObject>

#include <utility>

namespace tarvisk::frontend {
namespace {

// Empty when a keychain can answer; otherwise why not. Without a bus, QtKeychain's Linux backends
// fail every job with a text that does not say so, and one without a secret service fails the same way.
std::string WhyNoKeychain() {
#ifdef QT_DBUS_LIB
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return "no session bus";
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon) return "no session bus";
    const QStringList running = daemon->registeredServiceNames().value();
    const QStringList startable = daemon->activatableServiceNames().value();
    for (const char* name : {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5"}) {
        const QString service = QString::fromLatin1(name);
        if (running.contains(service) || startable.contains(service)) return {};
    }
    return "no secret service on the session bus";
#else
    return {};
#endif
}

QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QtCredentialStore::QtCredentialStore(QString service, QObject* parent)
    : QObject(parent), service(std::move(service)) {
    if (const std::string reason = WhyNoKeychain(); !reason.empty()) FallBackToMemory(reason);
}

QtCredentialStore::~QtCredentialStore() = default;

void QtCredentialStore::Get(const std::string& key, Callback done) {
    Enqueue({Kind::Get, key, {}, std::move(done)});
}

void QtCredentialStore::Set(const std::string& key, const std::string& secret, Callback done) {
    Enqueue({Kind::Set, key, secret, std::move(done)});
}

void QtCredentialStore::Remove(const std::string& key, Callback done) {
    Enqueue({Kind::Remove, key, {}, std::move(done)});
}

void QtCredentialStore::Enqueue(Request request) {
    if (memoryOnly && queue.empty()) {
        AnswerFromMemory(std::move(request));
        return;
    }
    // While the keychain works on an earlier request, or while those are replayed from memory, this waits its turn.
    queue.push_back(std::move(request));
    if (!memoryOnly && queue.size() == 1) StartFront();
}

void QtCredentialStore::StartFront() {
    const Request& request = queue.front();
    const QString key = QString::fromStdString(request.key);
    switch (request.kind) {
    case Kind::Get: {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        Run(job, [this](const JobOutcome& outcome) {
            Conclude(outcome, {Status::Ok, outcome.data.toStdString(), {}});
        });
        break;
    }
    case Kind::Set: {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        const QByteArray bytes = Bytes(request.secret);
        const QString text = QString::fromUtf8(bytes);
        if (text.toUtf8() == bytes) job->setTextData(text);
        else job->setBinaryData(bytes);
        Run(job, [this](const JobOutcome& outcome) { Conclude(outcome, {Status::Ok, {}, {}}); });
        break;
    }
    case Kind::Remove: {
        // Deleting a missing entry succeeds in the keychain, so look first to tell NotFound.
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        Run(job, [this, key](const JobOutcome& found) {
            if (found.error != QKeychain::NoError) {
                Conclude(found, {Status::Ok, {}, {}});
                return;
            }
            auto* removal = new QKeychain::DeletePasswordJob(service);
            removal->setKey(key);
            Run(removal, [this](const JobOutcome& outcome) { Conclude(outcome, {Status::Ok, {}, {}}); });
        });
        break;
    }
    }
}

void QtCredentialStore::Run(QKeychain::Job* job, std::function<void(const JobOutcome&)> next) {
    // Jobs delete themselves once finished; the connection ends with this store, the job does not.
    connect(job, &QKeychain::Job::finished, this, [this, next = std::move(next)](QKeychain::Job* finished) {
        JobOutcome outcome{finished->error(), finished->errorString(), {}};
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) outcome.data = read->binaryData();
        // A job may finish inside start(): go on from the main loop, never from inside a request.
        QMetaObject::invokeMethod(this, [next, outcome] { next(outcome); }, Qt::QueuedConnection);
    });
    job->start();
}

void QtCredentialStore::Conclude(const JobOutcome& outcome, Result onSuccess) {
    switch (outcome.error) {
    case QKeychain::NoError:
        Finish(std::move(onSuccess));
        return;
    case QKeychain::EntryNotFound:
        Finish({Status::NotFound, {}, {}});
        return;
    case QKeychain::NoBackendAvailable:
        FallBackToMemory("the keychain has no backend");
        return;
    default:
        Finish({Status::Failed, {}, outcome.errorText.toStdString()});
        return;
    }
}

void QtCredentialStore::Finish(Result result) {
    Callback done = std::move(queue.front().done);
    queue.pop_front();
    // The next request starts first, so one made by the callback queues behind it.
    if (!queue.empty()) StartFront();
    if (done) done(result);
}

void QtCredentialStore::FallBackToMemory(std::string_view reason) {
    memoryOnly = true;
    engine::Log::Warning("QtCredentialStore: no keychain (" + std::string(reason) +
                         "), secrets are kept in memory for this run");
    // The request in hand and those behind it, in order; requests their callbacks make queue behind.
    while (!queue.empty()) {
        Request request = std::move(queue.front());
        queue.pop_front();
        AnswerFromMemory(std::move(request));
    }
}

void QtCredentialStore::AnswerFromMemory(Request request) {
    switch (request.kind) {
    case Kind::Get:
        memory.Get(request.key, std::move(request.done));
        break;
    case Kind::Set:
        memory.Set(request.key, request.secret, std::move(request.done));
        break;
    case Kind::Remove:
        memory.Remove(request.key, std::move(request.done));
        break;
    }
}

}  // namespace tarvisk::frontend
