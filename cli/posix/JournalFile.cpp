/*
 * Opens or creates a journal for appending, notes whether its existing text stops in the middle of
 * a line, and then appends and flushes on request. Failures leave as EJournalFile with the
 * system's reason. Append hands bytes to the kernel, and only Flush asks for them to reach the
 * disk, so a record that must survive a power loss needs both, in that order.
 */
#include "cli/Platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "serial/posix/UniqueFd.h"

namespace {

[[noreturn]] void Fail(const std::string& what, int error)
{
    throw EJournalFile(what + ": " + std::strerror(error));
}

// A new file's name is an entry in its folder, and syncing the file alone need not save that
// entry. A bare name such as "run.log" has an empty parent and means the current folder.
void SyncFolderOf(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    const TUniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::fsync(fd.Get()) != 0)
        Fail("cannot sync its folder", errno);
}

class TPosixJournalFile : public TJournalFile {
public:
    explicit TPosixJournalFile(const std::filesystem::path& path)
    {
        // Tried without O_CREAT first, so that a file made here is told from an existing one and
        // only a new one costs a folder sync.
        fd_ = TUniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY));
        if (!fd_ && errno == ENOENT) {
            // O_EXCL makes the creation fail if the name has appeared since the first open; the
            // existing file is then opened instead.
            fd_ = TUniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
            if (fd_)
                SyncFolderOf(path);
            else if (errno == EEXIST)  // made by another run meanwhile
                fd_ = TUniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY));
        }
        if (!fd_)
            Fail("cannot open it for appending", errno);
        struct stat status {};
        if (::fstat(fd_.Get(), &status) != 0)
            Fail("cannot read its size", errno);
        // Only a regular file has the size and the last byte needed below. No system call failed
        // here, so EINVAL is supplied for the message.
        if (!S_ISREG(status.st_mode))
            Fail("cannot append to it", EINVAL);
        // The last byte is read through a descriptor of its own: this one may only write.
        if (status.st_size > 0) {
            const TUniqueFd reader(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
            // An empty file never gets here and counts as ending on a line boundary.
            char last = '\n';
            if (!reader || ::pread(reader.Get(), &last, 1, status.st_size - 1) != 1)
                Fail("cannot read its end", errno);
            endsInsideALine_ = last != '\n';
        }
    }

    // What was found at opening; later calls of Append do not change it.
    bool EndsInsideALine() const override { return endsInsideALine_; }

    void Append(const std::string& bytes) override
    {
        // One write, so that an O_APPEND file takes the line whole at its end.
        const ssize_t written = ::write(fd_.Get(), bytes.data(), bytes.size());
        if (written < 0)
            Fail("cannot write to it", errno);
        // A short write sets no errno, so it is reported as a full disk. The part already written
        // stays in the file.
        if (static_cast<std::size_t>(written) != bytes.size())
            Fail("cannot write to it", ENOSPC);
    }

    void Flush() override
    {
        if (::fsync(fd_.Get()) != 0)
            Fail("cannot flush it", errno);
    }

private:
    TUniqueFd fd_;
    bool endsInsideALine_ = false;
};

}  // namespace

std::unique_ptr<TJournalFile> OpenJournalFile(const std::filesystem::path& path)
{
    return std::make_unique<TPosixJournalFile>(path);
}
