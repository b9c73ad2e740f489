// The secret store over the Secret Service (gnome-keyring, KeePassXC, KWallet's bridge),
// through libsecret's synchronous calls. The only file that calls libsecret.
#include "kit/sys/SecretStore.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "kit/sys/ServerText.h"

namespace {

// Reaching the service: the session bus, then a session with the Secret Service, which D-Bus
// may first have to start. A running service answers in milliseconds, one being started in
// well under a second; without a bound, a service that D-Bus starts but that never answers
// would hold the program for D-Bus's own time-outs (25 s a call, 120 s a start).
constexpr std::chrono::seconds REACH_TIME{5};
// The call itself may show the keyring's unlock prompt, which a person answers.
constexpr std::chrono::minutes ANSWER_TIME{2};

const SecretSchema SCHEMA = {
    .name = "org.kestrum.Login",
    .flags = SECRET_SCHEMA_NONE, // the schema's name is kept and matched too
    .attributes = {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                   {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
                   {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                   {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    .reserved = 0,
    .reserved1 = nullptr,
    .reserved2 = nullptr,
    .reserved3 = nullptr,
    .reserved4 = nullptr,
    .reserved5 = nullptr,
    .reserved6 = nullptr,
    .reserved7 = nullptr,
};

struct CGObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct CHashTableUnref {
    void operator()(GHashTable* p) const { g_hash_table_unref(p); }
};
struct CErrorFree {
    void operator()(GError* p) const { g_error_free(p); }
};
using CServicePtr = std::unique_ptr<SecretService, CGObjectUnref>;
using CAttributesPtr = std::unique_ptr<GHashTable, CHashTableUnref>;
using CErrorPtr = std::unique_ptr<GError, CErrorFree>;

// Cancels the calls given its cancellable once the time is up. From a thread of its own: the
// synchronous calls run a main loop of their own that nothing else can reach.
class CDeadline {
public:
    explicit CDeadline(std::chrono::steady_clock::duration limit)
        : m_pCancellable(g_cancellable_new()), m_thread([this, limit] { Watch(limit); })
    {
    }
    ~CDeadline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bDone = true;
        }
        m_wake.notify_one();
        m_thread.join();
        g_object_unref(m_pCancellable);
    }
    CDeadline(const CDeadline&) = delete;
    CDeadline& operator=(const CDeadline&) = delete;

    GCancellable* Cancellable() const { return m_pCancellable; }

private:
    void Watch(std::chrono::steady_clock::duration limit)
    {
        std::unique_lock lock(m_mutex);
        if (!m_wake.wait_for(lock, limit, [this] { return m_bDone; }))
            g_cancellable_cancel(m_pCancellable); // thread-safe, by GIO's contract
    }

    GCancellable* m_pCancellable;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bDone = false;
    std::thread m_thread; // last: it uses the members above
};

// D-Bus requires every string to be UTF-8; the program's text is Windows-1252, whose five
// unused bytes keep their own code points, so two different keys never become one.
CAttributesPtr Attributes(const CSecretKey& key)
{
    const std::string strServer = Utf8FromCp1252(key.m_strServer);
    const std::string strUser = Utf8FromCp1252(key.m_strUser);
    return CAttributesPtr(secret_attributes_build(&SCHEMA, "server", strServer.c_str(), "port",
                                                  key.m_nPort, "user", strUser.c_str(), nullptr));
}

// The shared connection to the service, with its session for passing secrets; null when it
// cannot be reached within REACH_TIME.
CServicePtr ReachService()
{
    CDeadline deadline(REACH_TIME);
    GError* pError = nullptr;
    CServicePtr service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.Cancellable(), &pError));
    g_clear_error(&pError);
    return service;
}

// What a failed call means. The shared connection is dropped so that the next call opens a
// fresh one: after an error it may be closed, or its session gone with a restarted service.
ESecretStatus StatusOfError(const CErrorPtr& error)
{
    secret_service_disconnect();
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CLOSED)
        return ESecretStatus::Unavailable;
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
            return ESecretStatus::Unavailable;
        default:
            break;
        }
    }
    return ESecretStatus::Failed;
}

// After a lookup that found nothing or a removal: whether an item of the key is still there,
// which then is one the store would not open (a locked keyring whose prompt was dismissed).
ESecretStatus StatusOfLeftItems(SecretService* pService, GHashTable* pAttributes,
                                ESecretStatus noneLeft)
{
    CDeadline deadline(ANSWER_TIME);
    GError* pError = nullptr;
    GList* pItems = secret_service_search_sync(pService, &SCHEMA, pAttributes, SECRET_SEARCH_ALL,
                                               deadline.Cancellable(), &pError);
    if (pError)
        return StatusOfError(CErrorPtr(pError));
    const bool bLeft = pItems != nullptr;
    g_list_free_full(pItems, g_object_unref);
    return bLeft ? ESecretStatus::Failed : noneLeft;
}

// Runs a call on the shared connection. A keyring started again since the connection was
// opened (after a crash, at a new login) leaves it pointing at the old one, so a call that
// found its service gone is made once more on a fresh connection.
template <class FCall>
ESecretStatus WithService(FCall call)
{
    for (int nTry = 0;; ++nTry) {
        const CServicePtr service = ReachService();
        if (!service)
            return ESecretStatus::Unavailable;
        const ESecretStatus status = call(service.get());
        if (status != ESecretStatus::Unavailable || nTry == 1)
            return status;
    }
}

} // namespace

ESecretStatus SecretStoreLookup(const CSecretKey& key, CSecret& password)
{
    const CAttributesPtr attributes = Attributes(key);
    return WithService([&](SecretService* pService) {
        GError* pError = nullptr;
        SecretValue* pValue;
        {
            CDeadline deadline(ANSWER_TIME);
            pValue = secret_service_lookup_sync(pService, &SCHEMA, attributes.get(),
                                                deadline.Cancellable(), &pError);
        }
        if (pError)
            return StatusOfError(CErrorPtr(pError));
        if (!pValue)
            return StatusOfLeftItems(pService, attributes.get(), ESecretStatus::NotFound);
        gsize nLength = 0;
        const gchar* pSecret = secret_value_get(pValue, &nLength);
        password.Assign(std::string_view(pSecret, nLength));
        secret_value_unref(pValue); // libsecret keeps its copy in memory it wipes
        return ESecretStatus::Ok;
    });
}

ESecretStatus SecretStoreSave(const CSecretKey& key, std::string_view password)
{
    const CAttributesPtr attributes = Attributes(key);
    // What a keyring manager (Seahorse) lists.
    const std::string strLabel = "Kestrum: " + Utf8FromCp1252(key.m_strUser) + "@" +
                                 Utf8FromCp1252(key.m_strServer) + ":" +
                                 std::to_string(key.m_nPort);
    return WithService([&](SecretService* pService) {
        SecretValue* pValue = secret_value_new(password.data(), static_cast<gssize>(password.size()),
                                               "text/plain");
        GError* pError = nullptr;
        {
            CDeadline deadline(ANSWER_TIME);
            // An item of the same attributes in the collection is replaced, not doubled.
            secret_service_store_sync(pService, &SCHEMA, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                      strLabel.c_str(), pValue, deadline.Cancellable(), &pError);
        }
        secret_value_unref(pValue);
        return pError ? StatusOfError(CErrorPtr(pError)) : ESecretStatus::Ok;
    });
}

ESecretStatus SecretStoreErase(const CSecretKey& key)
{
    const CAttributesPtr attributes = Attributes(key);
    return WithService([&](SecretService* pService) {
        GError* pError = nullptr;
        {
            CDeadline deadline(ANSWER_TIME);
            // False with no error both when there was nothing and when the item is locked.
            secret_service_clear_sync(pService, &SCHEMA, attributes.get(), deadline.Cancellable(),
                                      &pError);
        }
        if (pError)
            return StatusOfError(CErrorPtr(pError));
        return StatusOfLeftItems(pService, attributes.get(), ESecretStatus::Ok);
    });
}
