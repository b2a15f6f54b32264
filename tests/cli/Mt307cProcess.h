#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// How mt307c is started: the program and the arguments before the test's own. Each test
// program has its own (the Linux build's mt307c; mt307c.exe through the Wine session).
std::vector<std::string> Mt307cCommand();

// mt307c run as a script would run it, its standard output and error read through pipes.
// The program is killed and reaped when this goes, if it has not ended by then.
class TMt307cProcess {
public:
    explicit TMt307cProcess(const std::vector<std::string>& arguments);
    ~TMt307cProcess();
    TMt307cProcess(const TMt307cProcess&) = delete;
    TMt307cProcess& operator=(const TMt307cProcess&) = delete;

    // The next line of standard output, without its newline; nullopt at the end or time-out.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Waits for the end (at most `timeout`), collecting the rest of both outputs; the exit
    // code, 128 + the signal's number when a signal ended it, or -1 when it did not end in time.
    int Finish(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Ctrl+C: SIGINT to the program.
    void Interrupt();
    // The end no program can put off: SIGKILL.
    void Kill();

    // What Finish collected, and the lines ReadLine took before it.
    const std::string& Output() const { return output_; }
    const std::string& Errors() const { return errors_; }
    std::vector<std::string> OutputLines() const;

private:
    bool Pump(int timeoutMs);  // reads what is there of both pipes; false when both ended

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string output_;
    std::string errors_;
    std::size_t lineStart_ = 0;  // output_ past the lines ReadLine gave out
};

// Runs mt307c to its end: exit code, standard output and error.
struct TMt307cRun {
    int exitCode;
    std::string output;
    std::string errors;
    std::vector<std::string> lines;
};
TMt307cRun RunMt307c(const std::vector<std::string>& arguments);
