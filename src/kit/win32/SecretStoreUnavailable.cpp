// PLACEHOLDER, to be replaced when the platform's secret store is merged (the Secret Service
// through libsecret on Linux, the Credential Manager on Windows): until then the program
// finds no store, asks for the password at each run and keeps it nowhere.
#include "kit/SecretStore.h"

ESecretStatus SecretStoreLookup(const CSecretKey&, std::string&)
{
    return ESecretStatus::Unavailable;
}

ESecretStatus SecretStoreSave(const CSecretKey&, const std::string&)
{
    return ESecretStatus::Unavailable;
}

ESecretStatus SecretStoreErase(const CSecretKey&)
{
    return ESecretStatus::Unavailable;
}
