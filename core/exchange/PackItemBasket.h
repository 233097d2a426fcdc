#pragma once
// The program's basket: copies of items put from one package and added to another. It lives
// apart from the open package, so it survives closing one package and opening the next.

#include <cstddef>
#include <memory>
#include <vector>

class ItemListView;
class PackFile;
class PackItem;

class PackItemBasket {
public:
    PackItemBasket() = default;
    ~PackItemBasket();
    PackItemBasket(const PackItemBasket&) = delete;
    PackItemBasket& operator=(const PackItemBasket&) = delete;

    // Basket "Put": a copy of each selected row's item (trashed rows and rows without bytes
    // too), its sizes both the size of the bytes it holds. Tells how many were put.
    int Put(const ItemListView& list, const PackFile& package);
    // Basket "Get": each basket item with bytes is appended to the package under a free
    // instance of its type and group (1 when the package has none of them); the basket keeps
    // its items. Tells how many the package really took, then asks the main frame to open the
    // package again. Nothing at all for an empty basket.
    int Get(PackFile& package);
    // Basket "Flush": the basket is emptied.
    void Flush();
    std::size_t GetCount() const;
    const std::vector<std::unique_ptr<PackItem>>& Items() const;
};
