// A program of the package started as a process over a state directory and talked to through
// lines on its stdin and stdout: how the status-monitor host's tests and the demo drive
// psw_host, the spooler service and the simulated printer.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace psw_host {

struct Program {
    pid_t pid = -1;
    int to = -1;
    int from = -1;

    // Starts bin_dir/args[0]; its stdout goes to output_file when one is named.
    bool start(const std::string& bin_dir, const std::string& state_dir, std::vector<std::string> args,
               const std::string& output_file = "")
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        if (output_file.empty())
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args[0] = bin_dir + "/" + args[0];
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text{"PACKAGE_STATE_DIR=" + state_dir};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("PACKAGE_STATE_DIR=", 0) != 0) env_text.push_back(*e);
        std::vector<char*> env;
        for (std::string& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to = in[1];
        from = out[0];
        return started;
    }
    bool say(const std::string& line)
    {
        const std::string text = line + "\n";
        return write(to, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // The next line of its output ("" when none comes within 20 s).
    std::string next_line()
    {
        std::string text;
        char c = 0;
        while (true) {
            pollfd p{from, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0 || read(from, &c, 1) != 1) return text;
            if (c == '\n') return text;
            text += c;
        }
    }
    std::string ask(const std::string& line) { return say(line) ? next_line() : std::string(); }
    // Ends its input and waits for it; killed when it has not ended within 20 s.
    void finish(int signal_first = 0)
    {
        if (pid <= 0) return;
        if (to >= 0) close(to);
        to = -1;
        if (signal_first != 0) kill(pid, signal_first);
        for (int waited = 0; waited < 20000; waited += 20) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (from >= 0) close(from);
        from = -1;
    }
    ~Program() { finish(SIGKILL); }
};

}  // namespace psw_host
