-- Demo data for a first look at Vadidezu: a chicken-and-pizza delivery chain
-- with two branches, three franchise stores, their staff, products,
-- customers, sales and point purchases. Load it after schema.sql into a fresh
-- database (UTF-8 file, client character set utf8mb4). INSERTs only, after
-- setting the day they are dated from.
--
-- Logins (login id / password); ADMIN keeps the empty password schema.sql
-- gives it:
--   ADMIN    / (empty)        administrator
--   SEOUL    / seoul1234      서울지사 branch staff
--   BUSAN    / busan1234      부산지사 branch staff
--   GANGNAM  / gangnam1234    강남점 store staff
--   MAPO     / mapo1234       마포점 store staff
--   HAEUNDAE / haeundae1234   해운대점 store staff
-- Passwords are stored as PBKDF2-SHA256 digests with fixed salts (demo only).
--
-- Sales and purchases are dated relative to the day the file is loaded, so
-- the order screen and the reports show recent business. The points follow the
-- payment rules: granted = amount x member/non-member rate, branch share =
-- cash x branch rate, balance = sum(spoint - upoint) over sales plus log rows
-- with msection below 100. Resulting balances (t_customer.actualpoint):
--   김민준 1500, 이서연 2000, 박지훈 720, 최수아 660, 정우진 120, 강하은 500.
-- Store point accounts (points bought + sum(upoint - spoint - vpoint)):
--   강남점 142482, 마포점 44240 (below its proper level 50000), 해운대점 27799.2.

-- One day for the whole file, also when the load runs over midnight.
SET @demo_day = CURDATE();

-- Branches.
INSERT INTO local_office (code, mcode, mname, ceoname, tel, fax, hp, repoint, pointunit, comno, zipcode, addr1, addr2, bigo, updatechk) VALUES (2, '000001', '서울지사', '김정호', '02-555-1234', '02-555-1235', '010-3111-2222', 90, 100, '214-81-12346', '135-080', '서울 강남구 역삼동', '823-5 대림빌딩 7층', '수도권 가맹점 관리', '20250301 090000');
INSERT INTO local_office (code, mcode, mname, ceoname, tel, fax, hp, repoint, pointunit, comno, zipcode, addr1, addr2, bigo, updatechk) VALUES (3, '000002', '부산지사', '윤상철', '051-742-5500', '051-742-5501', '010-4222-3333', 0, 10, '605-81-12348', '612-835', '부산 해운대구 좌동', '1301 센텀프라자 3층', '포인트 회수 없음', '20250301 090000');

-- Franchise stores: code = last two characters of the branch code + serial.
INSERT INTO office (code, mcode, c_loffice, mname, ceoname, comno, mstate, item, tel, fax, hp, charge, opendate, orate, crate, ncrate, justpoint, custno, zipcode, addr1, addr2, bigo, updatechk) VALUES (2, '010001', 2, '강남점', '최성민', '220-81-15765', '음식점업', '치킨·피자', '02-562-7788', '02-562-7789', '010-5333-4444', '최지은', '2025-03-15', 6, 4, 4, 50000, '7001000101', '135-081', '서울 강남구 역삼1동', '648-12 1층', '', '20250301 090000');
INSERT INTO office (code, mcode, c_loffice, mname, ceoname, comno, mstate, item, tel, fax, hp, charge, opendate, orate, crate, ncrate, justpoint, custno, zipcode, addr1, addr2, bigo, updatechk) VALUES (3, '010002', 2, '마포점', '정현우', '105-07-12343', '음식점업', '치킨·피자', '02-332-4455', '', '010-6444-5555', '정다은', '2025-05-02', 5, 5, 3, 50000, '7001000202', '121-836', '서울 마포구 서교동', '335-7 1층', '회원 적립율 5%', '20250301 090000');
INSERT INTO office (code, mcode, c_loffice, mname, ceoname, comno, mstate, item, tel, fax, hp, charge, opendate, orate, crate, ncrate, justpoint, custno, zipcode, addr1, addr2, bigo, updatechk) VALUES (4, '020001', 3, '해운대점', '한재석', '617-22-12344', '음식점업', '치킨', '051-731-9090', '051-731-9091', '010-7555-6666', '한승우', '2025-06-20', 6, 4, 2, 20000, '7002000101', '612-818', '부산 해운대구 우1동', '620-5 해운대타워 1층', '', '20250301 090000');

-- Users: branch staff (branch 0, store 1) and store staff (branch 1).
INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, loginpwd, local_name, tel, hp, bigo, updatechk) VALUES (2, '000001', 0, 1, 2, 'SEOUL', 'pbkdf2-sha256$120000$awedH6Ma2g0LXbJRv7NrZQ==$LrsQTilz3FCBowutRYJnNTMtYhEwH21W6OL1I9NDZ34=', '김영수', '02-555-1234', '010-2100-3100', '서울지사 과장', '20250301 091000');
INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, loginpwd, local_name, tel, hp, bigo, updatechk) VALUES (3, '000002', 0, 1, 3, 'BUSAN', 'pbkdf2-sha256$120000$urGuTd9zuXs6kMS9rhke9g==$qCEX8Pnq8HC1rvyOukAE5ynrofpKmpzDkrOCpsmko2s=', '박민호', '051-742-5500', '010-2200-3200', '부산지사 대리', '20250301 091000');
INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, loginpwd, local_name, tel, hp, bigo, updatechk) VALUES (4, '000003', 1, 2, 2, 'GANGNAM', 'pbkdf2-sha256$120000$dGTlH84bK2OPUjMmF+0gaA==$OScR3xtZYqWo8vcx5UhCrld0CiGI4B014T6jvrLTlto=', '최지은', '02-562-7788', '010-2300-3300', '', '20250301 091000');
INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, loginpwd, local_name, tel, hp, bigo, updatechk) VALUES (5, '000004', 1, 3, 2, 'MAPO', 'pbkdf2-sha256$120000$+qeY0J1Lg2dDFFLlx0BsGw==$8LdF/EczGrKZKgPig4X6zrK4bqiX/M+vD06TT7QgxvQ=', '정다은', '02-332-4455', '010-2400-3400', '', '20250301 091000');
INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, loginpwd, local_name, tel, hp, bigo, updatechk) VALUES (6, '000005', 1, 4, 3, 'HAEUNDAE', 'pbkdf2-sha256$120000$l7t/NJPjEqu4zmfToIP6fQ==$0agQydc94VobQTgg1BTUzqi3M4XlGphKpVvAqKx8hsM=', '한승우', '051-731-9090', '010-2500-3500', '', '20250301 091000');

-- Product classes of each store.
INSERT INTO t_prodclass (code, mname, c_office) VALUES (2, '치킨', 2);
INSERT INTO t_prodclass (code, mname, c_office) VALUES (3, '피자', 2);
INSERT INTO t_prodclass (code, mname, c_office) VALUES (4, '사이드·음료', 2);
INSERT INTO t_prodclass (code, mname, c_office) VALUES (5, '치킨', 3);
INSERT INTO t_prodclass (code, mname, c_office) VALUES (6, '피자', 3);
INSERT INTO t_prodclass (code, mname, c_office) VALUES (7, '음료', 3);
INSERT INTO t_prodclass (code, mname, c_office) VALUES (8, '치킨', 4);
INSERT INTO t_prodclass (code, mname, c_office) VALUES (9, '사이드', 4);

-- Products; one management-code sequence runs through all stores.
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (2, '000001', 2, 2, '후라이드치킨', '한마리', 16000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (3, '000002', 2, 2, '양념치킨', '한마리', 17000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (4, '000003', 2, 2, '간장치킨', '한마리', 18000, '순살 변경 가능', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (5, '000004', 2, 3, '콤비네이션피자', 'L', 20000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (6, '000005', 2, 4, '감자튀김', '', 3000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (7, '000006', 2, 4, '콜라', '1.25L', 2000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (8, '000007', 3, 5, '후라이드치킨', '한마리', 16000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (9, '000008', 3, 6, '콤비네이션피자', 'L', 20000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (10, '000009', 3, 6, '불고기피자', 'L', 22000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (11, '000010', 3, 7, '콜라', '1.25L', 2000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (12, '000011', 4, 8, '후라이드치킨', '한마리', 16000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (13, '000012', 4, 8, '양념치킨', '한마리', 17000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (14, '000013', 4, 8, '간장치킨', '한마리', 18000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (15, '000014', 4, 9, '감자튀김', '', 3000, '', '20250310 100000');
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname, norm, sprice, bigo, updatechk) VALUES (16, '000015', 4, 1, '치킨무', '', 500, '분류 없음', '20250310 100000');

-- Customers. mcode = registration date, branch part, store part, serial;
-- hid not empty marks a member; cardid is stored without dashes.
INSERT INTO t_customer (code, mcode, hid, cardid, name, nickname, hp, tel1, zipcode, addr1, addr2, zipcode2, addr21, addr22, email, bigo, actualpoint, updatechk) VALUES (2, '20250315000100010001', 'M-100231', '9410000100020001', '김민준', '김민준', '010-2345-6789', '02-512-3456', '135-907', '서울 강남구 역삼1동', '612 래미안 101동 1203호', '', '', '', 'minjun.kim@example.com', '양념 소스 추가', 1500, '20250315 143000');
INSERT INTO t_customer (code, mcode, hid, cardid, name, nickname, hp, tel1, zipcode, addr1, addr2, zipcode2, addr21, addr22, email, bigo, actualpoint, updatechk) VALUES (3, '20250502000100020001', 'M-100245', '9410000100030001', '이서연', '이서연', '010-3456-7890', '', '121-837', '서울 마포구 서교동', '340-2 202호', '', '', '', '', '', 2000, '20250502 143000');
INSERT INTO t_customer (code, mcode, hid, cardid, name, nickname, hp, tel1, zipcode, addr1, addr2, zipcode2, addr21, addr22, email, bigo, actualpoint, updatechk) VALUES (4, '20250315000100010002', '', '', '박지훈', '박지훈', '010-4567-8901', '02-553-8282', '135-908', '서울 강남구 역삼1동', '620-3 3층 사무실', '', '', '', '', '회사 주문', 720, '20250315 143000');
INSERT INTO t_customer (code, mcode, hid, cardid, name, nickname, hp, tel1, zipcode, addr1, addr2, zipcode2, addr21, addr22, email, bigo, actualpoint, updatechk) VALUES (5, '20250502000100020002', '', '', '최수아', '최수아', '', '02-332-1234', '121-836', '서울 마포구 서교동', '120-4', '', '', '', '', '', 660, '20250502 143000');
INSERT INTO t_customer (code, mcode, hid, cardid, name, nickname, hp, tel1, zipcode, addr1, addr2, zipcode2, addr21, addr22, email, bigo, actualpoint, updatechk) VALUES (6, '20250620000200010001', 'M-200017', '9420000100040001', '정우진', '정우진', '010-5678-9012', '051-742-1234', '612-819', '부산 해운대구 우1동', '350 마린시티 2동 805호', '', '', '', 'woojin@example.com', '', 120, '20250620 143000');
INSERT INTO t_customer (code, mcode, hid, cardid, name, nickname, hp, tel1, zipcode, addr1, addr2, zipcode2, addr21, addr22, email, bigo, actualpoint, updatechk) VALUES (7, '20250620000200010002', '', '', '강하은', '강하은', '010-6789-0123', '', '612-835', '부산 해운대구 좌동', '1290 대우아파트 5동 301호', '612-820', '부산 해운대구 우1동', '397 해운대해수욕장 관리동', '', '다음 주문은 해수욕장 관리동으로 배달', 500, '20250620 143000');
INSERT INTO t_customer (code, mcode, hid, cardid, name, nickname, hp, tel1, zipcode, addr1, addr2, zipcode2, addr21, addr22, email, bigo, actualpoint, updatechk) VALUES (8, '20251102000200010001', '', '', '일반고객', '일반고객', '010-9876-5432', '', '', '', '', '', '', '', '', '', 0, '20251102 143000');

-- Orders (code 1 is the placeholder). Order 5 had its non-member points
-- reclaimed (spoint -> rpoint); order 10 is today's open, unpaid order.
INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, spoint, vpoint, rpoint, zipcode, addr1, addr2, updatechk) VALUES (2, DATE_FORMAT(@demo_day - INTERVAL 60 DAY, '%Y-%m-%d'), '18:32:10', 2, 2, '010-2345-6789', '', 18000, 0, 720, 1080, 0, '135-907', '서울 강남구 역삼1동', '612 래미안 101동 1203호', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 60 DAY, '%Y%m%d'), ' 183210'));
INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, spoint, vpoint, rpoint, zipcode, addr1, addr2, updatechk) VALUES (3, DATE_FORMAT(@demo_day - INTERVAL 20 DAY, '%Y-%m-%d'), '19:05:44', 2, 2, '010-2345-6789', '', 36300, 700, 1480, 2178, 0, '135-907', '서울 강남구 역삼1동', '612 래미안 101동 1203호', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 20 DAY, '%Y%m%d'), ' 190544'));
INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, spoint, vpoint, rpoint, zipcode, addr1, addr2, updatechk) VALUES (4, DATE_FORMAT(@demo_day - INTERVAL 120 DAY, '%Y-%m-%d'), '12:10:03', 2, 4, '02-553-8282', '', 18000, 0, 720, 1080, 0, '135-908', '서울 강남구 역삼1동', '620-3 3층 사무실', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 120 DAY, '%Y%m%d'), ' 121003'));
INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, spoint, vpoint, rpoint, zipcode, addr1, addr2, updatechk) VALUES (5, DATE_FORMAT(@demo_day - INTERVAL 200 DAY, '%Y-%m-%d'), '20:41:55', 2, 4, '02-553-8282', '', 16000, 0, 0, 960, 640, '135-908', '서울 강남구 역삼1동', '620-3 3층 사무실', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 200 DAY, '%Y%m%d'), ' 204155'));
INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, spoint, vpoint, rpoint, zipcode, addr1, addr2, updatechk) VALUES (6, DATE_FORMAT(@demo_day - INTERVAL 10 DAY, '%Y-%m-%d'), '18:00:20', 3, 5, '02-332-1234', '', 22000, 0, 660, 1100, 0, '121-836', '서울 마포구 서교동', '120-4', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 10 DAY, '%Y%m%d'), ' 180020'));
INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, spoint, vpoint, rpoint, zipcode, addr1, addr2, updatechk) VALUES (7, DATE_FORMAT(@demo_day - INTERVAL 5 DAY, '%Y-%m-%d'), '19:30:00', 3, 3, '010-3456-7890', '', 40000, 0, 2000, 2000, 0, '121-837', '서울 마포구 서교동', '340-2 202호', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 5 DAY, '%Y%m%d'), ' 193000'));
INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, spoint, vpoint, rpoint, zipcode, addr1, addr2, updatechk) VALUES (8, DATE_FORMAT(@demo_day - INTERVAL 3 DAY, '%Y-%m-%d'), '20:15:31', 4, 6, '051-742-1234', '', 33000, 0, 1320, 1980, 0, '612-819', '부산 해운대구 우1동', '350 마린시티 2동 805호', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 3 DAY, '%Y%m%d'), ' 201531'));
INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, spoint, vpoint, rpoint, zipcode, addr1, addr2, updatechk) VALUES (9, DATE_FORMAT(@demo_day - INTERVAL 1 DAY, '%Y-%m-%d'), '18:47:12', 4, 6, '010-5678-9012', '', 1680, 1320, 120, 100.8, 0, '612-819', '부산 해운대구 우1동', '350 마린시티 2동 805호', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 1 DAY, '%Y%m%d'), ' 184712'));
INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer, nowtel, bigo, mcash, upoint, spoint, vpoint, rpoint, zipcode, addr1, addr2, updatechk) VALUES (10, DATE_FORMAT(@demo_day - INTERVAL 0 DAY, '%Y-%m-%d'), '11:20:00', 4, 7, '010-6789-0123', '', 0, 0, 0, 0, 0, '', '', '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 0 DAY, '%Y%m%d'), ' 112000'));

-- Order lines.
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (2, '18:32:15', 2, 2, 16000, 1, 16000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 60 DAY, '%Y%m%d'), ' 183215'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (3, '18:32:22', 2, 7, 2000, 1, 2000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 60 DAY, '%Y%m%d'), ' 183222'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (4, '19:05:49', 3, 3, 17000, 2, 34000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 20 DAY, '%Y%m%d'), ' 190549'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (5, '19:05:56', 3, 6, 3000, 1, 3000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 20 DAY, '%Y%m%d'), ' 190556'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (6, '12:10:08', 4, 4, 18000, 1, 18000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 120 DAY, '%Y%m%d'), ' 121008'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (7, '20:41:59', 5, 2, 16000, 1, 16000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 200 DAY, '%Y%m%d'), ' 204159'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (8, '18:00:25', 6, 9, 20000, 1, 20000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 10 DAY, '%Y%m%d'), ' 180025'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (9, '18:00:32', 6, 11, 2000, 1, 2000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 10 DAY, '%Y%m%d'), ' 180032'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (10, '19:30:05', 7, 9, 20000, 2, 40000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 5 DAY, '%Y%m%d'), ' 193005'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (11, '20:15:36', 8, 12, 16000, 1, 16000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 3 DAY, '%Y%m%d'), ' 201536'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (12, '20:15:43', 8, 13, 17000, 1, 17000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 3 DAY, '%Y%m%d'), ' 201543'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (13, '18:47:17', 9, 15, 3000, 1, 3000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 1 DAY, '%Y%m%d'), ' 184717'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (14, '11:20:05', 10, 14, 18000, 1, 18000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 0 DAY, '%Y%m%d'), ' 112005'));
INSERT INTO t_saledetail (code, mtime, c_sale, c_product, sprice, qnt, mamount, bigo, updatechk) VALUES (15, '11:20:12', 10, 16, 500, 2, 1000, '', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 0 DAY, '%Y%m%d'), ' 112012'));

-- Point log: the mirror row (msection 110) of every paid order, which keeps
-- the points granted at payment, and one entry made outside the program
-- (msection below 100), which counts in the balance.
INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk) VALUES (2, 2, DATE_FORMAT(@demo_day - INTERVAL 60 DAY, '%Y-%m-%d'), '18:32:10', 720, 0, 110, '강남점 적립', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 60 DAY, '%Y%m%d'), ' 183210'));
INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk) VALUES (2, 3, DATE_FORMAT(@demo_day - INTERVAL 20 DAY, '%Y-%m-%d'), '19:05:44', 1480, 700, 110, '강남점 적립', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 20 DAY, '%Y%m%d'), ' 190544'));
INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk) VALUES (4, 4, DATE_FORMAT(@demo_day - INTERVAL 120 DAY, '%Y-%m-%d'), '12:10:03', 720, 0, 110, '강남점 적립', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 120 DAY, '%Y%m%d'), ' 121003'));
INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk) VALUES (4, 5, DATE_FORMAT(@demo_day - INTERVAL 200 DAY, '%Y-%m-%d'), '20:41:55', 640, 0, 110, '강남점 적립', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 200 DAY, '%Y%m%d'), ' 204155'));
INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk) VALUES (5, 6, DATE_FORMAT(@demo_day - INTERVAL 10 DAY, '%Y-%m-%d'), '18:00:20', 660, 0, 110, '마포점 적립', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 10 DAY, '%Y%m%d'), ' 180020'));
INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk) VALUES (3, 7, DATE_FORMAT(@demo_day - INTERVAL 5 DAY, '%Y-%m-%d'), '19:30:00', 2000, 0, 110, '마포점 적립', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 5 DAY, '%Y%m%d'), ' 193000'));
INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk) VALUES (6, 8, DATE_FORMAT(@demo_day - INTERVAL 3 DAY, '%Y-%m-%d'), '20:15:31', 1320, 0, 110, '해운대점 적립', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 3 DAY, '%Y%m%d'), ' 201531'));
INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk) VALUES (6, 9, DATE_FORMAT(@demo_day - INTERVAL 1 DAY, '%Y-%m-%d'), '18:47:12', 120, 1320, 110, '해운대점 적립', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 1 DAY, '%Y%m%d'), ' 184712'));
INSERT INTO t_pointlog (c_customer, c_sale, mdate, mtime, savepoint, usepoint, msection, bigo, updatechk) VALUES (7, 0, DATE_FORMAT(@demo_day - INTERVAL 30 DAY, '%Y-%m-%d'), '10:00:00', 500, 0, 10, '신규가입 축하 포인트', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 30 DAY, '%Y%m%d'), ' 100000'));

-- Stores' point purchases.
INSERT INTO t_point (mdate, mtime, c_office, spoint, bigo, updatechk) VALUES (DATE_FORMAT(@demo_day - INTERVAL 90 DAY, '%Y-%m-%d'), '10:00:00', 2, 100000, '초기 포인트 구매', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 90 DAY, '%Y%m%d'), ' 100000'));
INSERT INTO t_point (mdate, mtime, c_office, spoint, bigo, updatechk) VALUES (DATE_FORMAT(@demo_day - INTERVAL 30 DAY, '%Y-%m-%d'), '11:30:00', 2, 50000, '추가 구매', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 30 DAY, '%Y%m%d'), ' 113000'));
INSERT INTO t_point (mdate, mtime, c_office, spoint, bigo, updatechk) VALUES (DATE_FORMAT(@demo_day - INTERVAL 60 DAY, '%Y-%m-%d'), '10:20:00', 3, 50000, '초기 포인트 구매', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 60 DAY, '%Y%m%d'), ' 102000'));
INSERT INTO t_point (mdate, mtime, c_office, spoint, bigo, updatechk) VALUES (DATE_FORMAT(@demo_day - INTERVAL 45 DAY, '%Y-%m-%d'), '09:40:00', 4, 30000, '초기 포인트 구매', CONCAT(DATE_FORMAT(@demo_day - INTERVAL 45 DAY, '%Y%m%d'), ' 094000'));

-- Special zip areas of 부산지사 (Post.SEQ of the zip-code file), which
-- confine its users' address lookups to Haeundae.
INSERT INTO specialzip (c_loffice, zipseq) VALUES (3, 8452);
INSERT INTO specialzip (c_loffice, zipseq) VALUES (3, 8453);
INSERT INTO specialzip (c_loffice, zipseq) VALUES (3, 8454);
INSERT INTO specialzip (c_loffice, zipseq) VALUES (3, 8525);

-- A service record kept by another program of the chain: user HAEUNDAE
-- cannot be deleted while it exists.
INSERT INTO tbl_as (c_client) VALUES (6);
