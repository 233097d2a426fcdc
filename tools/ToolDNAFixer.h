#pragma once
// The Tool frame's DNA fixer: in every character package of a neighbourhood that holds Age
// Data and more than one Facial Structure, keeps only the Facial Structure of the highest
// instance, renumbered to instance 1. Each fixed file is backed up first and then rewritten
// once, so a failed write leaves it as it was.

#include <string>

class ToolDNAFixer {
public:
    // folder: the neighbourhood's characters folder, as the pane held it when the run was
    // started (taken on the pane's thread, so the run never reads the pane).
    explicit ToolDNAFixer(std::string folder) : m_folder(std::move(folder)) {}

    // The whole run over every "*_User*.package" below the folder: log lines to the tool
    // status log, task progress to the main frame, a closing message box. Nothing happens
    // without a folder, or when no file matches.
    void Run();
    // One file: true when its Facial Structures were reduced to one; line then holds its log
    // line (number, path, the Sim's name when it can be read).
    static bool FixFile(const std::string& path, int number, std::string& line);

private:
    std::string m_folder;
};
