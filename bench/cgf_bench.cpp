// cgf_bench: a CGF loop of 1,000,000 turns against the same loop in Lua 5.4.
//
// The loop (arithmetic, a text comparison by locale and a case-sensitive text comparison each
// turn, all on global variables):
//   i = 0; n = 0; s = "abc";
//   while (i < 1000000) { n = n + i * 3 - i / 7 & 65535; if (s < "abd") { n = n + 1; }
//                         if (s === "abc") { n = n - 1; } i = i + 1; }
// runs once per benchmark run through CGFControl::Parse (scanning, parsing and running the
// section) and once through an embedded Lua 5.4 state (loading and running the chunk); both must
// reach the same n. Goal: CGF at most 10 times Lua's time. The string pool must be as large
// after 1,000,000 turns as after 1,000: literals evaluated in a loop add nothing to it.
//
// Lua is the benchmark's anchor only; the product never links it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "BenchSupport.h"
#include "cgf/CGFControl.h"
#include "core/CStdStr.h"

namespace {

constexpr int kTurns = 1000000;

std::string CgfLoop(int turns) {
    return "i = 0; n = 0; s = \"abc\"; while (i < " + std::to_string(turns) +
           ") { n = n + i * 3 - i / 7 & 65535; if (s < \"abd\") { n = n + 1; } "
           "if (s === \"abc\") { n = n - 1; } i = i + 1; }";
}

std::string LuaLoop(int turns) {
    return "i = 0; n = 0; s = \"abc\"; while i < " + std::to_string(turns) +
           " do n = (n + i * 3 - i // 7) & 65535; if s < \"abd\" then n = n + 1 end; "
           "if s == \"abc\" then n = n - 1 end; i = i + 1 end";
}

// The n of the last run of each side.
struct Results {
    long long cgf = -1;
    long long lua = -1;
};

void BM_Cgf(benchmark::State& state, Results* results) {
    CGFControl driver;
    driver.Initialize({});
    const std::vector<CStdStr> section = {CStdStr(CgfLoop(kTurns))};
    for (auto _ : state) {
        driver.Parse(section, false);
    }
    const TokenValue* n = driver.FindSymbol("n");
    results->cgf = n != nullptr && n->GetKind() == kTokenNumVar ? n->GetNumber() : -1;
}

void BM_Lua(benchmark::State& state, Results* results) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    const std::string chunk = LuaLoop(kTurns);
    for (auto _ : state) {
        if (luaL_dostring(lua, chunk.c_str()) != LUA_OK) {
            state.SkipWithError(lua_tostring(lua, -1));
            break;
        }
    }
    lua_getglobal(lua, "n");
    results->lua = lua_isinteger(lua, -1) ? lua_tointeger(lua, -1) : -1;
    lua_close(lua);
}

// The pool's size after a loop of 1,000 turns and after one of 1,000,000, with one driver.
void PoolSizes(size_t& small, size_t& large) {
    CGFControl driver;
    driver.Initialize({});
    driver.Parse({CStdStr(CgfLoop(1000))}, false);
    small = driver.GetPoolSize();
    driver.Parse({CStdStr(CgfLoop(kTurns))}, false);
    large = driver.GetPoolSize();
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("cgf_bench");
    if (!machine.Ok()) {
        return 1;
    }
    Results results;
    for (auto* registered : {
             benchmark::RegisterBenchmark("CGF loop", BM_Cgf, &results),
             benchmark::RegisterBenchmark("Lua 5.4 loop", BM_Lua, &results),
         }) {
        bench::FastestOfFive(
            registered->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime());
    }

    bench::FigureReporter reporter;
    int status = bench::RunAndSummarize(reporter, [&] {
        const std::map<std::string, double>& times = reporter.FastestTimes();
        const auto cgf = times.find("CGF loop");
        const auto lua = times.find("Lua 5.4 loop");
        if (cgf == times.end() || lua == times.end()) {
            return;
        }
        std::printf("\n%d turns: CGF %.1f ms, Lua 5.4 %.1f ms\n", kTurns, cgf->second, lua->second);
        std::printf("ratio CGF / Lua: %.2f (goal: 10 or less)\n", cgf->second / lua->second);
        std::printf("n: CGF %lld, Lua %lld%s\n", results.cgf, results.lua,
                    results.cgf == results.lua ? "" : "  (DIFFERENT)");
        size_t small = 0;
        size_t large = 0;
        PoolSizes(small, large);
        std::printf("string pool: %zu texts after 1,000 turns, %zu after 1,000,000%s\n", small,
                    large, small == large ? "" : "  (GREW)");
    });
    if (results.cgf != results.lua) {
        status = 1;
    }
    return status;
}
