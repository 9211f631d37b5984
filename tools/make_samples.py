#!/usr/bin/env python3
"""Writes the two sample catalogues the tests and benchmarks read.

data_zh_CN_v_252.xml  the farm game's data file: XML in UTF-8 whose item_info
                      element carries {"item_info": [...]} with one record per
                      decoration, suits of four (background, house, fence, kennel).
mcitem.txt            the pasture catalogue: code page 936 bytes, one JSON-like
                      array of records.
data_zh_CN_v_253.xml  the farm data file's next version: a few rows changed,
                      removed and added (see farm_update), for comparisons.

Both hold records each skip rule drops (price 0, exp 0) and names with
characters whose second code page 936 byte is a brace or a backslash, so that a
reader searching byte by byte would cut those records short.

Standard library only; the same seed always gives the same bytes.
"""

import argparse
import json
import os
import random

SEED = 252

SEASONS = ["春日", "夏夜", "秋收", "冬雪", "樱花", "海洋", "童话", "糖果", "星空", "田园", "冰雪", "圣诞",
           "万圣", "中秋", "甜蜜", "梦幻", "浪漫", "古典", "欧式", "日式", "森林", "花园", "城堡", "彩虹",
           "音乐", "魔法", "宫廷", "海盗", "水晶", "熊猫", "向日葵", "薰衣草", "竹林", "江南", "沙漠", "极光"]
THEMES = ["物语", "小镇", "时光", "庄园", "乐园", "之家", "派对", "假日", "记忆", "旅程", "王国", "部落"]

# Characters whose code page 936 form ends in '}', '{' or '\': 聖 蘿 倉 鹽 end in
# 0x7D, 藍 調 in 0x7B, 運 錦 籠 in 0x5C. Placed first, last and inside names.
MARKER_SUITS = ["聖誕雪景", "蘿蔔農莊", "藍調海灣", "錦繡花園", "燈籠夜市", "好運小鎮", "海鹽", "倉庫時光"]

FARM_KINDS = [(1, "背景"), (2, "小屋"), (3, "栅栏"), (4, "狗窝")]
PASTURE_KINDS = [(101, "背景"), (102, "牧舍"), (103, "围栏"), (104, "食槽")]
VALIDITIES = [0, 0, 0, 604800, 2592000, 7776000]


def suit_names(rng, count):
    plain = [season + theme for season in SEASONS for theme in THEMES]
    rng.shuffle(plain)
    names = MARKER_SUITS + plain
    # Long catalogues repeat a theme in a later edition.
    edition = 2
    while len(names) < count:
        names += [name + "%d代" % edition for name in plain]
        edition += 1
    names = names[:count]
    rng.shuffle(names)
    return names


def farm_record(rng, item_id, suit, kind, kind_name, fb_only, no_exp):
    price = 0 if fb_only else rng.choice([3000, 6000, 9000, 12000, 18000, 36000, 58000, 88000])
    fb_price = rng.choice([10, 20, 38, 58]) if fb_only else 0
    exp = 0 if no_exp else max(10, price // 300 + rng.choice([0, 10, 20]))
    name = suit + kind_name
    if suit == "好運小鎮" and kind == 2:
        name = "小屋好運"  # a backslash-ended character right before the closing quote
    return ('{"FBPrice": %d, "desc": "%s", "exp": %d, "id": %d, "name": "%s", "price": %d, "type": %d, '
            '"valid": %d}' % (fb_price, suit, exp, item_id, name, price, kind, rng.choice(VALIDITIES)))


def farm_items(rng, records):
    suits = suit_names(rng, records // 4 + 1)
    items = []
    item_id = 2001
    for suit in suits:
        if len(items) >= records:
            break
        fb_only = rng.random() < 0.08
        for kind, kind_name in FARM_KINDS:
            items.append(farm_record(rng, item_id, suit, kind, kind_name, fb_only, rng.random() < 0.05))
            item_id += 1
    return items


def farm_catalogue(items):
    crops = ", ".join('{"cId": %d, "cName": "作物%d", "growth": %d}' % (i, i, 3600 * (i % 9 + 1))
                      for i in range(1, 41))
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<data version="252">\n'
            '<crop_info>{"crop_info": [%s]}</crop_info>\n'
            '<item_info>{"item_info": [%s]}</item_info>\n'
            '<dog_info>{"dog_info": [{"dId": 1, "dName": "小狗"}]}</dog_info>\n'
            '</data>\n') % (crops, ", ".join(items))


def farm_text(record):
    return ('{"FBPrice": %(FBPrice)d, "desc": "%(desc)s", "exp": %(exp)d, "id": %(id)d, "name": "%(name)s", '
            '"price": %(price)d, "type": %(type)d, "valid": %(valid)d}' % record)


def farm_update(items):
    """The next version of the farm catalogue: a few rows changed, one suit
    gone, one new, and one item listed twice, so that a comparison of the two
    shows every kind of difference."""
    records = [json.loads(item) for item in items]
    by_id = {record["id"]: record for record in records}
    by_id[2001]["price"] = 60000           # dearer
    by_id[2003]["exp"] += 5                # more experience
    by_id[2005]["name"] = "江南乐园背景（新）"  # renamed
    by_id[2010]["valid"] = 2592000         # now for 30 days
    gone = {2021, 2022, 2023, 2024}        # a suit withdrawn
    kept = [record for record in records if record["id"] not in gone]
    new_id = max(by_id) + 1
    for kind, kind_name in FARM_KINDS:
        kept.append({"FBPrice": 0, "desc": "春节庙会", "exp": 220 + kind, "id": new_id, "name": "春节庙会" + kind_name,
                     "price": 66000, "type": kind, "valid": 0})
        new_id += 1
    kept.append(dict(by_id[2004]))        # one item listed a second time
    return [farm_text(record) for record in kept]


def pasture_record(rng, item_id, suit, kind, kind_name, no_price, no_exp):
    price = 0 if no_price else rng.choice([800, 1200, 2000, 5000, 8800, 16000])
    exp = 0 if no_exp else max(5, price // 100)
    return ('{"itemId":%d,"itemName":"%s","itemDesc":"%s","itemType":%d,"itemValidTime":%d,"price":%d,'
            '"exp":%d,"level":%d}' % (item_id, suit + kind_name, suit, kind, rng.choice(VALIDITIES), price, exp,
                                      rng.randint(1, 60)))


def pasture_catalogue(rng, records):
    suits = suit_names(rng, records // 4 + 1)
    items = []
    item_id = 3001
    for suit in suits:
        if len(items) >= records:
            break
        no_price = rng.random() < 0.08
        for kind, kind_name in PASTURE_KINDS:
            items.append(pasture_record(rng, item_id, suit, kind, kind_name, no_price, rng.random() < 0.05))
            item_id += 1
    return "[" + ",".join(items) + "]"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out-dir", default=os.path.join(os.path.dirname(__file__), "..", "resources", "samples"))
    parser.add_argument("--farm-records", type=int, default=2800)
    parser.add_argument("--pasture-records", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=SEED)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    os.makedirs(args.out_dir, exist_ok=True)
    farm = farm_items(rng, args.farm_records)
    with open(os.path.join(args.out_dir, "data_zh_CN_v_252.xml"), "wb") as out:
        out.write(farm_catalogue(farm).encode("utf-8"))
    with open(os.path.join(args.out_dir, "mcitem.txt"), "wb") as out:
        out.write(pasture_catalogue(rng, args.pasture_records).encode("gbk"))
    with open(os.path.join(args.out_dir, "data_zh_CN_v_253.xml"), "wb") as out:
        out.write(farm_catalogue(farm_update(farm)).encode("utf-8"))


if __name__ == "__main__":
    main()
