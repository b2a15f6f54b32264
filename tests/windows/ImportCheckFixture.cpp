#include <string>
#include <thread>

// Linked against the shared C++ runtime on purpose: the import check must refuse this program.
int wmain()
{
    std::string text = "needs libstdc++";
    std::thread worker([&text] { text += "-6.dll"; });
    worker.join();
    return text.empty() ? 1 : 0;
}
