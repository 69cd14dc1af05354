// camino.h -- the walk to a folder from /, one component at a time, each held by its descriptor, and a folder made in one held
#pragma once

#include <string>

// Why the walk stopped short, each with the path where it did. Its cases:
//   a folder missing           made, mode 0700 and no ACL whatever the umask or a default ACL;
//                              never inside a folder of another user's (carpetaAjena)
//   a missing folder left at once by ".."   not made, walked past
//   a link of the player's or, above the last component, of root's, in a folder that no one
//   else may write or in a sticky one       followed, its target absolute or relative; a
//                                           dangling one leads to folders made
//   a link of another user's                enlaceAjeno
//   a link in a folder others may write     enlaceExpuesto (anyone could have put it there)
//   more than 40 links                      demasiadosEnlaces
//   a file where a folder goes              enMedio
enum class Tropiezo {
    ninguno,
    hacer,              // a missing folder could not be made (error)
    entrar,             // a folder could not be opened (error)
    enMedio,            // something that is not a folder stands where one goes
    enlaceAjeno,        // a link there belongs to another user
    enlaceExpuesto,     // a link there lies in a folder others may write
    demasiadosEnlaces,  // a loop of links, or too long a chain
    leerEnlace,         // a link could not be read (error)
    carpetaAjena,       // a missing folder would go inside another user's folder
};

struct Camino {
    int fd = -1;              // the folder reached, held; -1 when the walk stopped short
    Tropiezo tropiezo = Tropiezo::ninguno;
    int error = 0;            // errno, where the reason has one
    std::string donde;        // the folder reached or the path where it stopped, without links
    bool hecha = false;       // the folder reached was made by this walk
    bool enlazado = false;    // a link was followed on the way
};

Camino recorrer(const std::string &ruta);
                              // walks to the absolute path RUTA, making what is missing; never
                              // ends the program, and holds nothing when it stops short
int carpetaPropia(int dentro, const char *nombre);
                              // the folder NOMBRE in the folder held by DENTRO, made if missing,
                              // and held: the player's, mode 0700 and no ACL; -1 with errno where
                              // something else stands there (a link, a file, another's folder)
