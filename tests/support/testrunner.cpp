// The runner of one folder's test programs: the first argument names the test
// to run (as registered by QM_TEST_MAIN), the others go to QtTest.
#include "testmain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qm::test {

namespace {

std::map<std::string, TestMain>& registry()
{
    static std::map<std::string, TestMain> tests;
    return tests;
}

std::string& runningTest()
{
    static std::string name;
    return name;
}

}  // namespace

QStringList ownProgramArguments(const QStringList& arguments)
{
    return QStringList{QString::fromStdString(runningTest())} + arguments;
}

bool registerTestMain(const char* name, TestMain main)
{
    if (!registry().emplace(name, main).second) {
        std::fprintf(stderr, "test %s registered twice\n", name);
        std::abort();
    }
    return true;
}

}  // namespace qm::test

int main(int argc, char** argv)
{
    const auto& tests = qm::test::registry();
    const auto it = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (it == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [QtTest options]\ntests:\n", argv[0]);
        for (const auto& t : tests) std::fprintf(stderr, "  %s\n", t.first.c_str());
        return 2;
    }
    qm::test::runningTest() = it->first;
    // The server's activity and log name the test a session belongs to
    // (a helper till started by the test inherits it).
    if (!std::getenv("PGAPPNAME")) setenv("PGAPPNAME", argv[1], 1);
    // The test sees the runner's name followed by its own arguments.
    std::vector<char*> args{argv[0]};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    return it->second(argc - 1, args.data());
}
