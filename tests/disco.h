// disco.h -- the log of the game's file calls kept by the fakes of disco.cpp, and failures put into them
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace disco {

// Clears the log and from now on records the file calls this thread makes: "open maxi.pun rb",
// "create maxi.pun.XXXXXX" (mkstemp and its template), "fdopen temp wb", "chmod temp 644",
// "write 20", "flush temp", "sync temp", "sync folder" (the working folder), "close temp",
// "rename temp maxi.pun", "remove temp". Files made by mkstemp are "temp", then "temp2"... in
// the order they were made, whatever name they got. Flushes and closes count for the files
// opened since; " fails" marks an open that failed or a call made to.
void empezar();
void parar();  // every call goes to the C library unrecorded again
const std::vector<std::string> &llamadas();

// The next call whose log line begins with this ("create", "flush", "sync temp", "rename")
// fails with an input/output error, as a failing disk would make it, and does nothing.
void fallar(const std::string &llamada);

// Runs `hacer` once, just before the next call whose log line begins with `llamada` is made;
// the calls it makes are logged in their place.
void alLlegar(const std::string &llamada, std::function<void()> hacer);

}  // namespace disco
