// instalado.h -- the installed game, found from the launcher's own place as the install laid it out
#pragma once

#include <string>
#include <vector>

struct Instalado {
    std::string juego;               // the game program
    std::string datos;               // the folder of its run-time files
    std::vector<std::string> archivos;  // the run-time files the game reads from its folder
};

Instalado buscarInstalado();  // the game and each of its run-time files, there and readable; else
                              // one line and the end with status 3
