// SettingsStore's static calls: dispatch to the installed backend (in-memory by default) and tell the observer.
#include "platform/settings_store.h"

#include "engine/store/memory_store.h"

namespace platform {
namespace {

KeyValueStore* g_backend = nullptr;
StoreObserver* g_observer = nullptr;
int g_transaction_depth = 0;
KeyValueStore* g_batch_backend = nullptr;  // the backend the outermost transaction began on

KeyValueStore& backend() {
  // Built on first use so a game run without an installed store still keeps values for the session.
  static engine::MemoryStore fallback_store;
  return g_backend != nullptr ? *g_backend : fallback_store;
}

}  // namespace

KeyValueStore* set_store_backend(KeyValueStore* store) {
  KeyValueStore* previous = g_backend;
  // A backend swapped out inside a transaction keeps what was written to it; the rest of the
  // transaction goes to the new one, so no batch is left open on a backend that may be destroyed.
  if (g_batch_backend != nullptr) g_batch_backend->end_batch();
  g_backend = store;
  if (g_batch_backend != nullptr) {
    g_batch_backend = &backend();
    g_batch_backend->begin_batch();
  }
  return previous;
}

StoreObserver* set_store_observer(StoreObserver* observer) {
  StoreObserver* previous = g_observer;
  g_observer = observer;
  return previous;
}

SettingsStore::Transaction::Transaction() {
  if (g_transaction_depth++ > 0) return;
  g_batch_backend = &backend();
  g_batch_backend->begin_batch();
}

SettingsStore::Transaction::~Transaction() {
  if (--g_transaction_depth > 0) return;
  KeyValueStore* batch = g_batch_backend;
  g_batch_backend = nullptr;
  batch->end_batch();
}

int SettingsStore::get_int(std::string_view key, int fallback) {
  return backend().read_int(key).value_or(fallback);
}

void SettingsStore::set_int(std::string_view key, int value) {
  backend().write_int(key, value);
  if (g_observer != nullptr) g_observer->on_write(key, StoreValue{value});
}

float SettingsStore::get_float(std::string_view key, float fallback) {
  return backend().read_float(key).value_or(fallback);
}

void SettingsStore::set_float(std::string_view key, float value) {
  backend().write_float(key, value);
  if (g_observer != nullptr) g_observer->on_write(key, StoreValue{value});
}

std::string SettingsStore::get_string(std::string_view key) {
  std::optional<std::string> value = backend().read_string(key);
  return value ? std::move(*value) : std::string();
}

void SettingsStore::delete_key(std::string_view key) { backend().remove(key); }

void SettingsStore::set_string(std::string_view key, std::string_view value) {
  backend().write_string(key, value);
  // The observed copy is only built when someone watches (headless runs), not in the game's own path.
  if (g_observer != nullptr) g_observer->on_write(key, StoreValue{std::string(value)});
}

}  // namespace platform
