// disco.h -- the log of the game's file calls kept by the fakes of disco.cpp, and failures put into them
#pragma once

#include <string>
#include <vector>

namespace disco {

// Clears the log and from now on records the file calls this thread makes: "open maxi.pun.tmp wb",
// "write 20", "flush maxi.pun.tmp", "sync maxi.pun.tmp", "sync folder" (the working folder),
// "close maxi.pun.tmp", "rename maxi.pun.tmp maxi.pun", "remove maxi.pun.tmp". Flushes and
// closes count for the files opened since; " fails" marks an open that failed or a call made to.
void empezar();
void parar();  // every call goes to the C library unrecorded again
const std::vector<std::string> &llamadas();

// The next call whose log line begins with this ("flush", "sync maxi.pun.tmp", "sync folder")
// fails with an input/output error, as a failing disk would make it.
void fallar(const std::string &llamada);

}  // namespace disco
