# install.cmake -- installing kiro as a desktop game
