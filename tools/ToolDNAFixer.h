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
    // status log, task progress to the main frame, a closing message box that counts the
    // files fixed and those that needed a fix but could not have it. Nothing happens without
    // a folder, or when no file matches.
    void Run();

    enum class FixOutcome {
        NotNeeded, // no character file, or one Facial Structure
        Fixed,     // its Facial Structures reduced to one
        Failed,    // it needed the fix but was left as it was (the user was told why)
    };
    // One file; when fixed, line holds its log line (number, path, the Sim's name when it can
    // be read).
    static FixOutcome FixFile(const std::string& path, int number, std::string& line);

private:
    std::string m_folder;
};
