#include "ToolProcess.h"

#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvisk::testing {

namespace fs = std::filesystem;

fs::path WorkToolPath() {
#ifdef TARVISK_WORK_TOOL
    if (fs::is_regular_file(TARVISK_WORK_TOOL)) return TARVISK_WORK_TOOL;
#endif
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    for (const fs::path& candidate : {self.parent_path().parent_path() / "src" / "tools" / "tarvisk-work",
                                      self.parent_path() / "tarvisk-work"})
        if (fs::is_regular_file(candidate)) return candidate;
    return {};
}

ToolRun RunProgram(const fs::path& program, const std::vector<std::string>& arguments) {
    engine::TempDirectory dir("tarvisk-run-");
    const fs::path out = dir.Resolve("out"), err = dir.Resolve("err");
    ToolRun run;
    pid_t child = ::fork();
    if (child < 0) return run;
    if (child == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
        std::vector<char*> argv;
        std::string name = program.string();
        argv.push_back(name.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(name.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return run;
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = engine::Files::ReadAllText(out).value_or("");
    run.err = engine::Files::ReadAllText(err).value_or("");
    return run;
}

} // namespace tarvisk::testing
