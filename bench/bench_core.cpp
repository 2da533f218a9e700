// Costs of the engine core against the plain C++ they stand on: the frame's component walk, an event
// raise, a preference read and a frame's preference commit.
#include "bench_main.h"
#include "support/virtual_ticker.h"

#include "events/game_event_listener_mb.h"
#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>
#include <unordered_map>

namespace hh {
namespace {

// --- One frame over many components --------------------------------------------------------------

struct Ticker : Component {
    // Points at a counter on the benchmark's stack. update() writes through it unchecked, so it
    // has to be set before the first frame runs.
    std::uint64_t* sink = nullptr;
    void update() override { ++*sink; }
};

// The scene builder makes one object per component, so the argument of 10000 gives 10000 objects
// with one Ticker each, and the timed part is nothing but runFrame().
void BM_ComponentUpdate(benchmark::State& state) {
    Engine engine;
    std::uint64_t sink = 0;
    engine.scenes().registerScene(0, "bench", [&](Scene& s) {
        for (int i = 0; i < state.range(0); ++i) s.createObject("t").addComponent<Ticker>().sink = &sink;
    });
    engine.scenes().loadScene(0);
    // One frame outside the timed loop, so that work a scene does only on its first frame is not
    // counted.
    engine.runFrame(1.0f / 60.0f);
    for (auto _ : state) engine.runFrame(1.0f / 60.0f);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ComponentUpdate)->Arg(10000);

// The same number of increments as BM_ComponentUpdate, each a virtual call on an object held by
// its own pointer, with no scene or frame around them.
void BM_VirtualCallBaseline(benchmark::State& state) {
    std::uint64_t sink = 0;
    std::vector<std::unique_ptr<bench::VirtualTicker>> objects;
    for (int i = 0; i < state.range(0); ++i) objects.push_back(bench::makeVirtualTicker(&sink));
    for (auto _ : state) {
        for (auto& o : objects) o->update();
        // Makes the compiler treat the counter's memory as read after each pass; otherwise it
        // could merge the increments of several passes.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_VirtualCallBaseline)->Arg(10000);

// --- One raise heard by many listeners ------------------------------------------------------------

struct Hearer : GameEventListenerMB {
    std::uint64_t* sink = nullptr;
    void OnEventRaised() override {
        // The base handler runs too, so the cost of an ordinary listener's response is part of the
        // figure.
        GameEventListenerMB::OnEventRaised();
        ++*sink;
    }
};

void BM_GameEventRaise(benchmark::State& state) {
    Engine engine;
    std::uint64_t sink = 0;
    GameEvent& e = engine.assets().get<GameEvent>("bench");
    engine.scenes().registerScene(0, "bench", [&](Scene& s) {
        for (int i = 0; i < state.range(0); ++i) {
            auto& h = s.createObject("h").addComponent<Hearer>();
            h.sink = &sink;
            // All the listeners share one event, so the single Raise() in the timed loop stands
            // against 100 handler calls in the baseline.
            h.listener.Event = &e;
        }
    });
    engine.scenes().loadScene(0);
    for (auto _ : state) e.Raise();
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_GameEventRaise)->Arg(100);

// The least a dynamic callback list can do: call each handler through a std::function.
void BM_FunctionCallBaseline(benchmark::State& state) {
    std::uint64_t sink = 0;
    std::vector<std::function<void()>> handlers;
    for (int i = 0; i < state.range(0); ++i) handlers.emplace_back([&sink] { ++sink; });
    for (auto _ : state) {
        for (auto& h : handlers) h();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_FunctionCallBaseline)->Arg(100);

// --- Reading a preference ---------------------------------------------------------------------------

std::vector<std::string> someKeys() {
    // 101 keys: Level_0_Unlocked to Level_99_Unlocked, then Cash. The store and the hash map are
    // both filled from this list, so the two lookups search among equally many entries.
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) keys.push_back("Level_" + std::to_string(i) + "_Unlocked");
    keys.push_back("Cash");
    return keys;
}

void BM_PrefsGetInt(benchmark::State& state) {
    Engine engine;
    PreferenceStore store(engine.log());
    store.openInMemory();
    for (const auto& k : someKeys()) store.setInt(k, 1);
    // Commits before the loop, so that no writes are left pending while reads are timed.
    store.commit();
    // Built once out here, so that making the string is not timed; the map benchmark does the
    // same.
    const std::string key = "Cash";
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt(key));
}
BENCHMARK(BM_PrefsGetInt);

void BM_HashMapLookupBaseline(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    for (const auto& k : someKeys()) map[k] = 1;
    const std::string key = "Cash";
    for (auto _ : state) {
        auto it = map.find(key);
        benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
    }
}
BENCHMARK(BM_HashMapLookupBaseline);

// --- A frame's writes and their commit --------------------------------------------------------------

std::filesystem::path benchFile(const char* name) {
    // The process id in the name keeps two runs at the same time off each other's file.
    auto p = std::filesystem::temp_directory_path() / (std::string("heavyhaul-bench-") + name + "-" +
                                                       std::to_string(getpid()) + ".db");
    std::filesystem::remove(p);
    // In WAL mode SQLite keeps these two files beside the database. A leftover log must not meet a
    // new database of the same name, so all three go; removing a file that does not exist is no
    // error.
    std::filesystem::remove(p.string() + "-wal");
    std::filesystem::remove(p.string() + "-shm");
    return p;
}

void BM_PrefsFrameCommit(benchmark::State& state) {
    Engine engine;
    const auto file = benchFile("store");
    {
        // Lives in its own block so that the store is destroyed before its file is removed.
        PreferenceStore store(engine.log());
        store.open(file);
        int v = 0;
        for (auto _ : state) {
            // The keys repeat and the values do not: the first iteration writes 1 to 10 to Key0 to
            // Key9, the second 11 to 20. No write can be skipped as unchanged.
            for (int i = 0; i < state.range(0); ++i) store.setInt("Key" + std::to_string(i), ++v);
            store.commit();
        }
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_PrefsFrameCommit)->Arg(10);

// The same upserts in one raw SQLite transaction, with the store's journal and sync settings.
void BM_SqliteTransactionBaseline(benchmark::State& state) {
    const auto file = benchFile("raw");
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* up = nullptr;
    // Prepared once, so the loop pays for binding and stepping but not for parsing SQL. A key's
    // first write inserts its row, later ones update it.
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs(key, type, value) VALUES(?1, 0, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, &up, nullptr);
    int v = 0;
    for (auto _ : state) {
        // Without an explicit transaction each of the ten upserts would commit on its own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < state.range(0); ++i) {
            const std::string key = "Key" + std::to_string(i);
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            sqlite3_reset(up);
            // SQLITE_TRANSIENT has SQLite copy the text, as key is gone at the end of this pass.
            sqlite3_bind_text(up, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(up, 2, ++v);
            sqlite3_step(up);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Finalized first, because sqlite3_close() fails while a statement is still open.
    sqlite3_finalize(up);
    sqlite3_close(db);
    std::filesystem::remove(file);
}
BENCHMARK(BM_SqliteTransactionBaseline)->Arg(10);

} // namespace
} // namespace hh

// The names must be the ones the library reports, argument included, or the ratio counts as
// missing. A limit of 1.0 means the frame may cost no more than the bare virtual calls.
HH_BENCH_RATIO(BM_ComponentUpdate/10000, BM_VirtualCallBaseline/10000, 1.0);
HH_BENCH_RATIO(BM_GameEventRaise/100, BM_FunctionCallBaseline/100, 2.0);
HH_BENCH_RATIO(BM_PrefsGetInt, BM_HashMapLookupBaseline, 3.0);
// The limit itself still passes: 30 us against 20 us is 1.5 and ok, 31 us is over.
HH_BENCH_RATIO(BM_PrefsFrameCommit/10, BM_SqliteTransactionBaseline/10, 1.5);
HH_BENCH_MAIN();
