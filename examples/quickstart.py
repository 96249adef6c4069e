"""A short tour of velmora: a typed graph of people and the query builder."""

from velmora import Application, Edge, Graph, Node, Term, Variable

person = Variable("Person")
company = Variable("Company")
city = Variable("City")


def show(title, rows):
    print(f"{title}:")
    if not rows:
        print("    (no rows)")
    for row in rows:
        cells = ", ".join(f"{var}={value} {value.properties}" for var, value in row.items())
        print("    " + cells)


# Nodes stand for types: all nodes of one type share one uid, so the graph
# holds one node per type and the properties describe it.
graph = Graph()
alice = Node(person, {"name": "Alice", "age": 30})
acme = Node(company, {"name": "Acme"})
paris = Node(city, {"name": "Paris"})
for node in (alice, acme, paris):
    graph.nodes[node.uid()] = node

# Edges stand for terms; user code stores them under their uids.
works_for = Term("works_for", Application(person, company))
located_in = Term("located_in", Application(company, city))
for edge in (Edge(works_for, alice, acme, {"since": 2020}), Edge(located_in, acme, paris)):
    graph.edges[edge.uid()] = edge
print("graph:", graph)
print("types:", works_for.type, "and", located_in.type)

# A node match by type, and one by type schema.
show("people", graph.query().match(node="p", type=person).return_("p"))
show("companies by schema", graph.query().match(node="c", type_schema="$Company$").return_("c"))

# A path match: every edge whose term type is a function from Person.
show("employment", graph.query().match("(p:Person)-[e:$Person -> *$]->(c)").return_("p", "e", "c"))

# A create stores a new node under its uid.
created = graph.query().create(node="b", type=Variable("Project"), properties={"name": "Apollo"})
show("created", created.return_("b"))

# A merge finds the node it would create: its second run appends it again.
merge = graph.query().merge(node="x", type=city, properties={"name": "Paris"})
print("merge bindings after one run:", merge.return_count())
print("merge bindings after two runs:", merge.return_count())

# A set writes properties into the bound nodes, seen through the graph.
graph.query().match(node="p", type=person).set("p", {"age": 31, "city": "Paris"}).execute()
print("alice now:", graph.nodes[alice.uid()].properties)

# A delete removes the bound nodes from the graph; edges stay where they are.
graph.query().match(node="b", type_schema="$Project$").delete("b").execute()
print("after delete:", graph)
show("everything", graph.query().match("(n)").return_("n"))
