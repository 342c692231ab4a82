/*
 * Reads an XML resource description and loads the images and fonts of one named group from
 * archives beside it. Load reads and normalises the file and runs expat, whose callbacks drive a
 * small scanner; each start tag inside the wanted group goes to LoadEntry. LoadEntry reads the
 * attributes, skips exact repeats, opens the named archive, checks the running size budget and
 * adds the item to the image or font list. Problems are collected in problems_ instead of stopping
 * the load.
 */
#include "render/GfxLoader.h"

#include <expat.h>

#include "platform/RegularFile.h"

namespace zelkor {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The folder keeps its trailing separator: "data/res.xml" gives "data/", a bare name an empty
// folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The three-state scanner over the parser's tags.
struct Scanner {
    TGfxLoader* loader;
    std::string group;
    int state = 0;  // 0 outside, 1 inside resources, 2 inside the wanted group
    XML_Parser parser = nullptr;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* s = static_cast<Scanner*>(data);
    const std::string element = Lower(name);
    std::vector<std::pair<std::string, std::string>> attrs;
    for (int i = 0; attributes[i] && attributes[i + 1]; i += 2) attrs.emplace_back(attributes[i], attributes[i + 1]);
    if (element == "resources" && s->state == 0) s->state = 1;
    // Element names are compared in lower case, but the group name must match the attribute value
    // exactly.
    if (element == "group" && s->state == 1) {
        for (const auto& [key, value] : attrs)
            if (key == "name" && value == s->group) s->state = 2;
    }
    // Every start tag inside the group is passed on, the group tag itself too; LoadEntry ignores
    // all but image and font.
    if (s->state == 2) s->loader->LoadEntry(element, attrs);
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto* s = static_cast<Scanner*>(data);
    const std::string element = Lower(name);
    if (element == "resources" && s->state == 1) s->state = 0;
    if (element == "group" && s->state == 2) s->state = 1;
}

} // namespace

bool TGfxLoader::Load(const std::string& group) {
    // All per-load state is cleared first, so repeats and the size budget count within one call
    // only.
    problems_.clear();
    repeated_.clear();
    seen_.clear();
    loadedBytes_ = 0;
    if (descFile_.empty()) {
        problems_.push_back("no description file");
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadRegularFile(descFile_, bytes, why, kMaxDescriptionSize)) {
        problems_.push_back("cannot read " + descFile_ + ": " + why);
        return false;
    }
    // Lines end in CR LF whatever the file has.
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = char(bytes[i]);
        // A CR LF pair is copied as its LF, which gets its CR back below; a lone LF gains a CR and
        // a lone CR is kept. "a\nb" becomes "a\r\nb\r\n".
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        if (c == '\n') text += '\r';
        text += c;
    }
    if (!text.empty() && text.back() != '\n') text += "\r\n";

    Scanner scanner{this, group};
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        problems_.push_back("no XML parser");
        return false;
    }
    scanner.parser = parser;
    XML_SetUserData(parser, &scanner);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    // Entities stay inside the document; nothing from outside is read.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_ERROR) {
        // What came before the damage is loaded; the rest is not.
        problems_.push_back(descFile_ + ":" + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                            XML_ErrorString(XML_GetErrorCode(parser)));
    }
    XML_ParserFree(parser);
    // A parse error still returns true; false means the load could not start at all.
    return true;
}

void TGfxLoader::LoadEntry(const std::string& element,
                           const std::vector<std::pair<std::string, std::string>>& attributes) {
    if ((element != "image" && element != "font") || !archive_) return;
    auto attribute = [&](const char* name) {
        for (const auto& [key, value] : attributes)
            if (key == name) return value;
        return std::string();
    };
    // Missing attributes read as empty; a nameless entry takes its key as name.
    std::string name = attribute("name");
    const std::string source = attribute("source");
    const std::string key = attribute("key");
    if (name.empty()) name = key;
    const std::string quality = Lower(attribute("quality"));
    const std::string alpha = Lower(attribute("alphalevel"));
    // Double-detail content says so: its pixels per picture unit.
    const std::string scaleText = attribute("scale");
    // Only "2", "3" and "4" are recognised; any other value, "1.5" included, means 1.
    const int detail = scaleText == "2" ? 2 : scaleText == "3" ? 3 : scaleText == "4" ? 4 : 1;
    // Unknown or missing quality and alpha values fall back to high and full.
    const TGfxQuality q = quality == "low" ? TGfxQuality::aqLow
                          : quality == "medium" ? TGfxQuality::aqMedium
                                                : TGfxQuality::aqHigh;
    const TAlphaLevel a = alpha == "none" ? TAlphaLevel::alNone
                          : alpha == "mask" ? TAlphaLevel::alMask
                          : alpha == "exclusive" ? TAlphaLevel::alExclusive
                                                  : TAlphaLevel::alFull;

    // An entry that repeats an earlier one in every attribute adds nothing
    // that could be drawn (images are found by name, the first of a name),
    // so it is loaded once however often it is listed.
    std::string signature = element;
    // NUL separators keep "ab" plus "c" apart from "a" plus "bc"; attribute order is part of the
    // signature, so the same attributes in another order count as another entry.
    for (const auto& [k, v] : attributes) signature += '\0' + k + '\0' + v;
    if (!seen_.insert(signature).second) {
        // repeated_ limits the report to one line for each element and name, however many copies
        // there are.
        if (repeated_.insert(element + " '" + name + "'").second)
            problems_.push_back(element + " '" + name + "': listed again; loaded once");
        return;
    }

    // The archive is opened again only for another file: its name is kept
    // with the description's folder in front.
    const std::string file = FolderOf(descFile_) + FileNameOf(source);
    // Only the file name of source is used: source "packs/ui.asdb" beside "data/res.xml" opens
    // "data/ui.asdb".
    if (archive_->FileName() != file || !archive_->Opened()) {
        archive_->SetFileName(file);
        archive_->SetOpenMode(TOpenModes::opReadOnly);
        if (!archive_->Open()) {
            problems_.push_back(element + " '" + name + "': " + archive_->LastError());
            return;
        }
    }

    // What the content may take in all: far beyond the game's own, far
    // below what would exhaust the machine.
    const int index = archive_->IndexOf(key);
    // A key not in the archive counts as 0 bytes here; the load that follows then decides.
    const uint64_t size = index >= 0 ? archive_->Record(index).OrigSize : 0;
    // The budget counts only entries that loaded, since loadedBytes_ grows after success.
    if (loadedBytes_ + size > kMaxContentBytes) {
        problems_.push_back(element + " '" + name + "': the content would exceed " + std::to_string(kMaxContentBytes) +
                            " bytes");
        return;
    }

    if (element == "image" && images_) {
        TGfxImage* image = images_->Add();
        image->SetName(name);
        image->SetQuality(q);
        image->SetAlphaLevel(a);
        image->SetDetailScale(detail);
        if (!image->LoadFromAssetDb(key, *archive_)) {
            problems_.push_back("image '" + name + "': " + image->LastError());
            // The failed item is taken out again, so the list holds only loaded entries.
            images_->Remove(images_->IndexOf(image));
            return;
        }
        loadedBytes_ += size;
        // OnLoad hears the key and the archive's file name joined by a backslash.
        Fire(OnLoad, this, key + "\\" + FileNameOf(source));
    } else if (element == "font" && fonts_) {
        TGfxFont* font = fonts_->Add();
        font->SetName(name);
        font->SetDetailScale(detail);
        if (!font->LoadFromAssetDb(key, *archive_, a, q)) {
            problems_.push_back("font '" + name + "': " + font->LastError());
            fonts_->Remove(fonts_->IndexOf(font));
            return;
        }
        loadedBytes_ += size;
        Fire(OnLoad, this, key + "\\" + FileNameOf(source));
    }
}

} // namespace zelkor
