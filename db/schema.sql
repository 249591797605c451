-- Vadidezu database: every table the program reads or writes.
--
-- Run into an empty database whose default character set is euckr (the
-- whole CP949 repertoire); keep this file in UTF-8 and send it with the
-- client's character set at utf8mb4 so the server converts the Korean
-- texts. Schema statements only: no DROP DATABASE, no USE.
--
-- Conventions kept by every table:
--   * `code` is the key the server assigns; the row with code 1 of a master
--     table stands for "none" (in local_user: the administrator) and is
--     inserted at the end of this file.
--   * Text columns are NOT NULL DEFAULT '' because the windows compare them
--     with '' in SQL while reading NULL as '' (a NULL would split the two).
--   * Dates are 'yyyy-mm-dd', times 'hh:mm:ss' and `updatechk` is the change
--     stamp 'yyyymmdd hhmmss', all stored as text.
--   * Amounts and points hold fractions (a rate of a price) and are stored
--     unrounded, as the program's own floating-point arithmetic made them.
--   * No foreign-key constraints: the list windows count references before a
--     delete and some deletes leave dependent rows on purpose (a deleted
--     sale keeps its lines and its point-log row).

-- Branches (지사).
CREATE TABLE local_office (
  code       INT          NOT NULL AUTO_INCREMENT,
  mcode      VARCHAR(6)   NOT NULL DEFAULT '',
  mname      VARCHAR(30)  NOT NULL DEFAULT '',
  ceoname    VARCHAR(30)  NOT NULL DEFAULT '',
  tel        VARCHAR(20)  NOT NULL DEFAULT '',
  fax        VARCHAR(20)  NOT NULL DEFAULT '',
  hp         VARCHAR(20)  NOT NULL DEFAULT '',
  repoint    INT          NOT NULL DEFAULT 0,   -- days before non-member points are reclaimed; 0 never
  pointunit  DOUBLE       NOT NULL DEFAULT 0,   -- points are spent in multiples of this; 0 counts as 1
  comno      VARCHAR(20)  NOT NULL DEFAULT '',
  zipcode    VARCHAR(7)   NOT NULL DEFAULT '',
  addr1      VARCHAR(100) NOT NULL DEFAULT '',
  addr2      VARCHAR(100) NOT NULL DEFAULT '',
  bigo       VARCHAR(200) NOT NULL DEFAULT '',
  updatechk  VARCHAR(15)  NOT NULL DEFAULT '',
  PRIMARY KEY (code),
  KEY idx_local_office_mcode (mcode)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Franchise stores (가맹점) with their point rates in percent.
CREATE TABLE office (
  code       INT          NOT NULL AUTO_INCREMENT,
  mcode      VARCHAR(6)   NOT NULL DEFAULT '',
  c_loffice  INT          NOT NULL DEFAULT 1,
  mname      VARCHAR(30)  NOT NULL DEFAULT '',
  ceoname    VARCHAR(30)  NOT NULL DEFAULT '',
  comno      VARCHAR(20)  NOT NULL DEFAULT '',
  mstate     VARCHAR(50)  NOT NULL DEFAULT '',
  item       VARCHAR(50)  NOT NULL DEFAULT '',
  tel        VARCHAR(20)  NOT NULL DEFAULT '',
  fax        VARCHAR(20)  NOT NULL DEFAULT '',
  hp         VARCHAR(20)  NOT NULL DEFAULT '',
  charge     VARCHAR(20)  NOT NULL DEFAULT '',
  opendate   VARCHAR(10)  NOT NULL DEFAULT '',
  orate      DECIMAL(5,2) NOT NULL DEFAULT 0,     -- branch's share of the cash, %
  crate      DECIMAL(5,2) NOT NULL DEFAULT 0,     -- member points, %
  ncrate     DECIMAL(5,2) NOT NULL DEFAULT 0,     -- non-member points, %
  justpoint  DOUBLE       NOT NULL DEFAULT 0,
  custno     VARCHAR(16)  NOT NULL DEFAULT '',
  zipcode    VARCHAR(20)  NOT NULL DEFAULT '',
  addr1      VARCHAR(100) NOT NULL DEFAULT '',
  addr2      VARCHAR(100) NOT NULL DEFAULT '',
  bigo       VARCHAR(200) NOT NULL DEFAULT '',
  updatechk  VARCHAR(15)  NOT NULL DEFAULT '',
  PRIMARY KEY (code),
  KEY idx_office_c_loffice (c_loffice),
  KEY idx_office_mcode (mcode)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Login accounts. `loginpwd` holds a salted one-way digest
-- ("pbkdf2-sha256$iterations$salt$hash"); '' means no password.
-- The collation ignores case, so the unique id also refuses "admin" beside
-- "ADMIN", matching the login's upper-cased comparison.
CREATE TABLE local_user (
  code       INT          NOT NULL AUTO_INCREMENT,
  mcode      VARCHAR(6)   NOT NULL DEFAULT '',
  branch     SMALLINT     NOT NULL DEFAULT 0,     -- 0 branch staff, 1 store staff
  c_office   INT          NOT NULL DEFAULT 1,     -- 1: no store, works at branch level
  c_loffice  INT          NOT NULL DEFAULT 1,
  loginid    VARCHAR(16)  NOT NULL DEFAULT '',
  loginpwd   VARCHAR(255) NOT NULL DEFAULT '',
  local_name VARCHAR(30)  NOT NULL DEFAULT '',
  tel        VARCHAR(20)  NOT NULL DEFAULT '',
  hp         VARCHAR(20)  NOT NULL DEFAULT '',
  bigo       VARCHAR(200) NOT NULL DEFAULT '',
  updatechk  VARCHAR(15)  NOT NULL DEFAULT '',
  PRIMARY KEY (code),
  UNIQUE KEY uq_local_user_loginid (loginid),
  KEY idx_local_user_c_loffice (c_loffice),
  KEY idx_local_user_c_office (c_office),
  KEY idx_local_user_mcode (mcode)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Customers of the whole chain; `hid` not empty makes a member.
CREATE TABLE t_customer (
  code        INT          NOT NULL AUTO_INCREMENT,
  mcode       VARCHAR(20)  NOT NULL DEFAULT '',
  hid         VARCHAR(20)  NOT NULL DEFAULT '',
  cardid      VARCHAR(20)  NOT NULL DEFAULT '',
  name        VARCHAR(30)  NOT NULL DEFAULT '',
  nickname    VARCHAR(30)  NOT NULL DEFAULT '',
  hp          VARCHAR(20)  NOT NULL DEFAULT '',
  tel1        VARCHAR(20)  NOT NULL DEFAULT '',
  tel2        VARCHAR(20)  NOT NULL DEFAULT '',
  tel3        VARCHAR(20)  NOT NULL DEFAULT '',
  tel4        VARCHAR(20)  NOT NULL DEFAULT '',
  zipcode     VARCHAR(15)  NOT NULL DEFAULT '',
  addr1       VARCHAR(100) NOT NULL DEFAULT '',
  addr2       VARCHAR(100) NOT NULL DEFAULT '',
  zipcode2    VARCHAR(20)  NOT NULL DEFAULT '',   -- second address: next order's delivery
  addr21      VARCHAR(255) NOT NULL DEFAULT '',
  addr22      VARCHAR(255) NOT NULL DEFAULT '',
  email       VARCHAR(100) NOT NULL DEFAULT '',
  bigo        VARCHAR(200) NOT NULL DEFAULT '',
  actualpoint DOUBLE       NOT NULL DEFAULT 0,    -- stored copy of the point balance
  updatechk   VARCHAR(15)  NOT NULL DEFAULT '',
  PRIMARY KEY (code),
  KEY idx_t_customer_mcode (mcode),
  -- the picker and the caller-ID lookup match these exactly
  KEY idx_t_customer_cardid (cardid),
  KEY idx_t_customer_name (name),
  KEY idx_t_customer_hp (hp),
  KEY idx_t_customer_tel1 (tel1),
  KEY idx_t_customer_tel2 (tel2),
  KEY idx_t_customer_tel3 (tel3),
  KEY idx_t_customer_tel4 (tel4)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Product classes, one set per store; code 1 means no class.
CREATE TABLE t_prodclass (
  code      INT         NOT NULL AUTO_INCREMENT,
  mname     VARCHAR(50) NOT NULL DEFAULT '',
  c_office  INT         NOT NULL DEFAULT 1,
  PRIMARY KEY (code),
  KEY idx_t_prodclass_c_office (c_office)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Products a store sells.
CREATE TABLE t_product (
  code        INT          NOT NULL AUTO_INCREMENT,
  mcode       VARCHAR(6)   NOT NULL DEFAULT '',
  c_office    INT          NOT NULL DEFAULT 1,
  c_prodclass INT          NOT NULL DEFAULT 1,
  mname       VARCHAR(30)  NOT NULL DEFAULT '',
  norm        VARCHAR(30)  NOT NULL DEFAULT '',
  sprice      DOUBLE       NOT NULL DEFAULT 0,
  bigo        VARCHAR(200) NOT NULL DEFAULT '',
  updatechk   VARCHAR(15)  NOT NULL DEFAULT '',
  PRIMARY KEY (code),
  KEY idx_t_product_c_office (c_office),
  KEY idx_t_product_c_prodclass (c_prodclass),
  KEY idx_t_product_mcode (mcode)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Orders. The amount is the sum of the lines; after payment
-- mcash + upoint equals it. vpoint, rpoint and the delivery address must
-- default to 0 and '' (the store account sums upoint - spoint - vpoint, and
-- the confirmation fills the address only while zipcode is '').
CREATE TABLE t_sale (
  code        INT          NOT NULL AUTO_INCREMENT,
  mdate       VARCHAR(10)  NOT NULL DEFAULT '',
  mtime       VARCHAR(8)   NOT NULL DEFAULT '',
  c_office    INT          NOT NULL DEFAULT 1,
  c_customer  INT          NOT NULL DEFAULT 1,
  nowtel      VARCHAR(30)  NOT NULL DEFAULT '',
  bigo        VARCHAR(200) NOT NULL DEFAULT '',
  mcash       DOUBLE       NOT NULL DEFAULT 0,
  upoint      DOUBLE       NOT NULL DEFAULT 0,    -- points paid with
  spoint      DOUBLE       NOT NULL DEFAULT 0,    -- points granted
  vpoint      DOUBLE       NOT NULL DEFAULT 0,    -- branch's share
  rpoint      DOUBLE       NOT NULL DEFAULT 0,    -- points reclaimed
  -- copied from the customer's address or second address: as wide as both
  zipcode     VARCHAR(20)  NOT NULL DEFAULT '',
  addr1       VARCHAR(255) NOT NULL DEFAULT '',
  addr2       VARCHAR(255) NOT NULL DEFAULT '',
  updatechk   VARCHAR(15)  NOT NULL DEFAULT '',
  PRIMARY KEY (code),
  -- a store's sales of a period; the point totals and the ledger's opening
  -- balance sum their points from it alone
  KEY idx_t_sale_office_date_points (c_office, mdate, upoint, spoint, vpoint),
  -- the sales report reads a period's sales from it alone, each day's in
  -- the order they were taken (their lines then lie together)
  KEY idx_t_sale_mdate_code (mdate, code, c_office, c_customer),
  -- the store's point account sums these over all of the store's sales
  KEY idx_t_sale_office_points (c_office, upoint, spoint, vpoint),
  KEY idx_t_sale_mdate (mdate),
  -- a customer's sales; the customer list sums the points from it alone
  KEY idx_t_sale_c_customer_points (c_customer, spoint, upoint)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Order lines; mamount = sprice * qnt.
CREATE TABLE t_saledetail (
  code       INT          NOT NULL AUTO_INCREMENT,
  mtime      VARCHAR(8)   NOT NULL DEFAULT '',
  c_sale     INT          NOT NULL DEFAULT 0,
  c_product  INT          NOT NULL DEFAULT 1,
  sprice     DOUBLE       NOT NULL DEFAULT 0,
  qnt        DOUBLE       NOT NULL DEFAULT 0,
  mamount    DOUBLE       NOT NULL DEFAULT 0,
  bigo       VARCHAR(200) NOT NULL DEFAULT '',
  updatechk  VARCHAR(15)  NOT NULL DEFAULT '',
  PRIMARY KEY (code),
  -- an order's lines; the sales report reads them from it alone
  KEY idx_t_saledetail_sale_lines (c_sale, c_product, qnt, mamount),
  KEY idx_t_saledetail_c_product (c_product)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Points a store buys.
CREATE TABLE t_point (
  code       INT          NOT NULL AUTO_INCREMENT,
  mdate      VARCHAR(10)  NOT NULL DEFAULT '',
  mtime      VARCHAR(8)   NOT NULL DEFAULT '',
  c_office   INT          NOT NULL DEFAULT 1,
  spoint     DOUBLE       NOT NULL DEFAULT 0,
  bigo       VARCHAR(255) NOT NULL DEFAULT '',
  updatechk  VARCHAR(15)  NOT NULL DEFAULT '',
  PRIMARY KEY (code),
  KEY idx_t_point_office_date (c_office, mdate),
  KEY idx_t_point_mdate (mdate)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Customers' point log. msection 110 mirrors a paid order (already counted
-- through t_sale); kinds below 100 come from outside and count in the
-- balance; 100 and above never count.
CREATE TABLE t_pointlog (
  code        INT          NOT NULL AUTO_INCREMENT,
  c_customer  INT          NOT NULL DEFAULT 1,
  c_sale      INT          NOT NULL DEFAULT 0,
  mdate       VARCHAR(10)  NOT NULL DEFAULT '',
  mtime       VARCHAR(8)   NOT NULL DEFAULT '',
  savepoint   DOUBLE       NOT NULL DEFAULT 0,
  usepoint    DOUBLE       NOT NULL DEFAULT 0,
  msection    INT          NOT NULL DEFAULT 0,
  bigo        VARCHAR(255) NOT NULL DEFAULT '',
  updatechk   VARCHAR(15)  NOT NULL DEFAULT '',
  PRIMARY KEY (code),
  KEY idx_t_pointlog_c_customer (c_customer),
  KEY idx_t_pointlog_c_sale (c_sale)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- A branch's special zip areas: rows of the local zip-code file (Post.SEQ).
-- No code of its own; each pair at most once.
CREATE TABLE specialzip (
  c_loffice  INT NOT NULL,
  zipseq     INT NOT NULL,
  PRIMARY KEY (c_loffice, zipseq)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Kept by other programs of the chain; only counted before a user delete.
CREATE TABLE tbl_repair (
  code      INT NOT NULL AUTO_INCREMENT,
  c_client  INT NOT NULL DEFAULT 0,
  PRIMARY KEY (code),
  KEY idx_tbl_repair_c_client (c_client)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

CREATE TABLE tbl_as (
  code      INT NOT NULL AUTO_INCREMENT,
  c_client  INT NOT NULL DEFAULT 0,
  PRIMARY KEY (code),
  KEY idx_tbl_as_c_client (c_client)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- The code-1 rows. Lists, pickers and deletes leave them alone; the
-- administrator's login joins its store 1 and that store's branch 1, so all
-- three must exist and agree. The placeholder store's name stays empty: the
-- user list shows "지사직원" for users whose store has no name.
-- The administrator starts without a password, as the login window expects on
-- a fresh installation (it offers to log in with an empty password); set one
-- in 사용자관리 right after the first login.
INSERT INTO local_office (code, mcode, mname) VALUES (1, '', '본사');
INSERT INTO office (code, mcode, c_loffice, mname) VALUES (1, '', 1, '');
INSERT INTO local_user (code, mcode, branch, c_office, c_loffice, loginid, loginpwd, local_name)
  VALUES (1, '', 0, 1, 1, 'ADMIN', '', '관리자');
INSERT INTO t_customer (code, mcode, name, nickname) VALUES (1, '', '', '');
INSERT INTO t_prodclass (code, mname, c_office) VALUES (1, '', 1);
INSERT INTO t_product (code, mcode, c_office, c_prodclass, mname) VALUES (1, '', 1, 1, '');
INSERT INTO t_sale (code, c_office, c_customer) VALUES (1, 1, 1);
