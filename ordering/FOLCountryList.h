#pragma once
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One country of the lab's country list: the name shown and the code sent to the service.
struct FOLCountry {
    QString name;
    QString isoCode;
    bool operator==(const FOLCountry&) const = default;
};

// "CountryList/countrylist.xml": under the root's "content", one element per country
// holding "country_name" (its attribute "Labdefault" names the country the sign-up form
// starts with) and then "country_iso_code".
struct FOLCountryList {
    std::vector<FOLCountry> countries;  // in file order, each name once
    QString labDefault;                 // empty when the file names none

    // The code of the named country; empty for a name not in the list.
    QString isoCodeOf(const QString& name) const;
};

// Countries without a name are left out; one without a code keeps an empty code. None
// when the file cannot be read or has no "content".
std::optional<FOLCountryList> FOLReadCountryList(const std::filesystem::path& file, std::string* error = nullptr);
std::optional<FOLCountryList> FOLReadCountryListText(const std::string& text, std::string* error = nullptr);
