#pragma once
// The Tool frame's "Custom Skintone Selector": every skintone package below a folder that the
// selector template does not know yet gets a pie-menu action string in the template. The scan
// collects the skintones; then the template is rewritten once with a new skin index table,
// the new action strings, a new tree that adds them, and a call of that tree chained onto
// the template's tree 0x1008. Everything is checked before anything is written.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PackFile;
class PackItem;

class CToolCustomSkintone {
public:
    // One accepted skintone.
    struct tagCSData {
        std::string strFamily;   // the skintone's family value
        std::string strSummary;  // creator description, comment, file name, size
        std::string strMenuName; // the pie-menu name
        std::string strMD5;      // of the skintone's XSTN bytes, 32 upper-case hex digits
    };
    // The menu-name dialog: the proposed name in, the edited name out; 1 OK, 2 Cancel,
    // 3 OK For All (any other result keeps the proposal).
    using MenuNamePrompt = std::function<int(std::string& menuName, const std::string& info)>;
    // The pane's settings, copied on its own thread when Scan is pressed.
    struct Settings {
        std::string folder, selectorFile;
        bool prompt = false;
    };

    CToolCustomSkintone(Settings settings, MenuNamePrompt prompt)
        : m_bPrompt(settings.prompt), m_strFolder(std::move(settings.folder)),
          m_strSelectorFile(std::move(settings.selectorFile)), m_prompt(std::move(prompt))
    {
    }

    // Starts a run on a worker; false when no thread could be made (the pane is then enabled
    // again at once).
    static bool Start(Settings settings, MenuNamePrompt prompt);
    // The whole run; UWM_SKIN_TOOL_ENABLE goes to the pane however it ends.
    void ThreadProc();
    void Run();
    // One folder level and, through its subfolders, all below it: the skintones accepted.
    int ScanFolder(const std::string& folder, const std::string& subfolder);
    // One skintone package: 1 when it was accepted.
    int ReadSkintone(const std::string& path, const std::string& fileName, const std::string& subfolder,
                     const std::string& sizeText);

    // The template's four changes, built in memory.
    void UpdateSkinIndexTable(PackItem& item) const;
    void WriteActionStrings(PackItem& item);
    std::uint16_t NewActionStringBhav(PackItem& item, std::uint32_t instance) const;
    // Chains a call of the tree of that instance onto the end of tree 0x1008's bytes; false,
    // with the item unchanged, when they are not a 0x8007 or 0x8008 tree ending with its last
    // instruction.
    static bool UpdateMakeActionStringBhav(PackItem& item, std::uint32_t instance);

    // The family value of XSTN bytes: at most 36 bytes from 5 bytes after the end of the first
    // "family", up to a zero byte or the end of the data; none without one, or when nothing of
    // it lies inside the data.
    static std::optional<std::string> ReadFamily(std::span<const std::uint8_t> data);

    const std::vector<tagCSData>& Skintones() const { return m_arrSkintones; }
    void SetSkintones(std::vector<tagCSData> skintones) { m_arrSkintones = std::move(skintones); }
    std::uint8_t FirstActionIndex() const { return m_nFirstActionIndex; }
    void SetTableInstance(std::uint32_t instance) { m_dwTableInstance = instance; }

private:
    // The template's checks and its one rewrite; false after a message when it was refused.
    bool RewriteTemplate(PackFile& selector);

    bool m_bPrompt;
    std::uint8_t m_nFirstActionIndex = 0;
    std::uint32_t m_dwTableInstance = 0;
    std::string m_strFolder;
    std::string m_strSelectorFile;
    MenuNamePrompt m_prompt;
    std::vector<tagCSData> m_arrSkintones;
    std::map<std::string, std::uint16_t> m_mapRegistered;
    std::map<std::string, std::string> m_mapSeen;
};
